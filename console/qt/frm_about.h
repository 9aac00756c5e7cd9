#pragma once
// pravik's About box frmAbout: title, version, two fixed texts, OK and System Info.

#include <QDialog>
#include <QIcon>

namespace zunel {

class FrmAbout final : public QDialog {
 public:
  static constexpr const char* kTitulo = "pravik";
  static constexpr const char* kSinSysInfo = "System Information Is Unavailable At This Time";

  explicit FrmAbout(const QIcon& icono, QWidget* padre = nullptr);

 private:
  // No system-information tool exists here: the box says so.
  void StartSysInfo();
};

}  // namespace zunel
