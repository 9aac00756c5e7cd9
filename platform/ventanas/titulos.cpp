/*
 * Decodes both captions from UTF-8 and compares them whole, ignoring letter case.
 */
#include <QString>

#include "platform/ventanas/ventanas.h"

namespace zunel {

bool MismoTitulo(const std::string& a, const std::string& b) {
  return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

}  // namespace zunel
