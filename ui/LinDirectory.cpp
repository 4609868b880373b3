#include "LinDirectory.h"

#include <QSettings>
#include <QVariant>

#ifdef Q_OS_WIN
const char* const kLinDirectoryNotStored = "RegOpenKeyEx velmora failed\n";
#else
const char* const kLinDirectoryNotStored = "Could not store the LIN file directory.\n";
#endif

namespace {

// "Default" names the default value of the sub-key, which is where the registry keeps it.
const char* const kKey = "lin_directory/Default";

// The longest text read back: what fits a 1 000-byte buffer with its terminator.
constexpr qsizetype kMaxLength = 999;

const char* const kOrganisation = "Calderwick";
const char* const kApplication = "velmora";

}  // namespace

bool load_lin_directory(QString& text) {
  const QSettings store(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kApplication);
  const QVariant value = store.value(QLatin1String(kKey));
  if (value.typeId() != QMetaType::QString) return false;
  const QString stored = value.toString();
  if (stored.size() > kMaxLength) return false;
  text = stored;
  return true;
}

bool save_lin_directory(const QString& text) {
  QSettings store(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kApplication);
  store.setValue(QLatin1String(kKey), text);
  store.sync();
  return store.status() == QSettings::NoError;
}
