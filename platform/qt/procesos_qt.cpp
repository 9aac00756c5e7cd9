#include "platform/qt/procesos_qt.h"

#include <QProcess>
#include <QStringList>

namespace zunel {

bool ProcesosQt::IniciarPrograma(const std::string& programa,
                                 const std::vector<std::string>& argumentos) {
  QStringList lista;
  for (const auto& a : argumentos) lista << QString::fromStdString(a);
  return QProcess::startDetached(QString::fromStdString(programa), lista);
}

}  // namespace zunel
