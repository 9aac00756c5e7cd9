/*
 * Builds the whole dialog once, in its constructor: labels, a separator, two buttons and the grid
 * that places them. Nothing is updated afterwards, and the version shown is the one compiled into
 * the program. OK ends the dialog through QDialog::accept, while the other button opens a message
 * box over it and leaves it open.
 */
#include "console/qt/frm_about.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace zunel {
namespace {

QLabel* Etiqueta(const char* nombre, const QString& texto) {
  auto* etiqueta = new QLabel(texto);
  etiqueta->setObjectName(nombre);
  return etiqueta;
}

}  // namespace

// CustomizeWindowHint turns off the default title bar hints, so only the title and the close
// button named here are asked for.
FrmAbout::FrmAbout(const QIcon& icono, QWidget* padre)
    : QDialog(padre, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName("frmAbout");
  const QString titulo = QString::fromUtf8(kTitulo);
  setWindowTitle("Acerca de " + titulo);

  auto* picIcon = Etiqueta("picIcon", QString());
  picIcon->setPixmap(icono.pixmap(48, 48));
  picIcon->setAlignment(Qt::AlignTop);

  QLabel* lblTitle = Etiqueta("lblTitle", titulo);
  QFont grande = lblTitle->font();
  // Scales the label's own font, so the title follows the platform's default size: 10 points
  // become 16.
  grande.setPointSizeF(grande.pointSizeF() * 1.6);
  grande.setBold(true);
  lblTitle->setFont(grande);
  QLabel* lblVersion = Etiqueta("lblVersion", QStringLiteral("Version %1.%2.%3")
                                                  .arg(ZUNEL_VERSION_MAJOR)
                                                  .arg(ZUNEL_VERSION_MINOR)
                                                  .arg(ZUNEL_VERSION_PATCH));
  QLabel* lblDescription = Etiqueta(
      "lblDescription",
      "Adquisicion de datos de las camaras de frio: lee los controladores y modulos de la "
      "planta por Modbus RTU, guarda sus lecturas en la base de datos y las publica para la "
      "aplicacion web.");
  lblDescription->setWordWrap(true);
  QLabel* lblDisclaimer = Etiqueta(
      "lblDisclaimer",
      "Advertencia: este programa vigila la planta. Cambie su configuracion solo si conoce la "
      "instalacion; una configuracion erronea detiene la lectura de los sensores.");
  lblDisclaimer->setWordWrap(true);

  auto* cmdOK = new QPushButton("OK");
  cmdOK->setObjectName("cmdOK");
  cmdOK->setDefault(true);
  connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
  auto* cmdSysInfo = new QPushButton("&System Info...");
  cmdSysInfo->setObjectName("cmdSysInfo");
  connect(cmdSysInfo, &QPushButton::clicked, this, [this] { StartSysInfo(); });

  auto* linea = new QFrame;
  linea->setFrameShape(QFrame::HLine);
  linea->setFrameShadow(QFrame::Sunken);

  // The widgets above were made without a parent. Installing the grid on the dialog makes it their
  // parent as they are added, so they are deleted with it.
  auto* rejilla = new QGridLayout(this);
  // Holds the dialog at the layout's size hint, so the user cannot resize it.
  rejilla->setSizeConstraint(QLayout::SetFixedSize);
  rejilla->addWidget(picIcon, 0, 0, 3, 1);
  rejilla->addWidget(lblTitle, 0, 1, 1, 2);
  rejilla->addWidget(lblVersion, 1, 1, 1, 2);
  rejilla->addWidget(lblDescription, 2, 1, 1, 2);
  rejilla->addWidget(linea, 3, 0, 1, 3);
  // Spans rows 4 and 5 but stops before column 2, which leaves that column free for the two
  // stacked buttons.
  rejilla->addWidget(lblDisclaimer, 4, 0, 2, 2);
  rejilla->addWidget(cmdOK, 4, 2);
  rejilla->addWidget(cmdSysInfo, 5, 2);
  rejilla->setColumnMinimumWidth(1, 300);
  rejilla->setColumnStretch(1, 1);
}

void FrmAbout::StartSysInfo() {
  // Deleted when closed; otherwise each click would leave one more box alive until the dialog
  // itself goes.
  auto* caja = new QMessageBox(QMessageBox::NoIcon, QString::fromUtf8(kTitulo),
                               QString::fromUtf8(kSinSysInfo), QMessageBox::Ok, this);
  caja->setAttribute(Qt::WA_DeleteOnClose);
  // Window-modal to the About box, without a loop of its own.
  caja->open();
}

}  // namespace zunel
