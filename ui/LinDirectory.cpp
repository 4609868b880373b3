#include "LinDirectory.h"

#include <QSettings>
#include <QVariant>

const char* const kLinDirectoryNotStored = "Could not store the LIN file directory.\n";

namespace {

// "Default" names the default value of the sub-key, which is where the registry keeps it.
const char* const kKey = "lin_directory/Default";

// The longest text read back: what fits a 1 000-byte buffer with its terminator.
constexpr qsizetype kMaxLength = 999;

// The check boxes, beside the folder's sub-key.
const char* const kTeamsKey = "count_team_matches";
const char* const kSkipBadKey = "skip_broken_files";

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

CheckBoxes load_check_boxes() {
  const QSettings store(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kApplication);
  CheckBoxes boxes;
  boxes.teams = store.value(QLatin1String(kTeamsKey), false).toBool();
  boxes.skipBad = store.value(QLatin1String(kSkipBadKey), false).toBool();
  return boxes;
}

bool save_check_boxes(const CheckBoxes& boxes) {
  QSettings store(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kApplication);
  store.setValue(QLatin1String(kTeamsKey), boxes.teams);
  store.setValue(QLatin1String(kSkipBadKey), boxes.skipBad);
  store.sync();
  return store.status() == QSettings::NoError;
}

bool save_lin_directory(const QString& text) {
  QSettings store(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kApplication);
  store.setValue(QLatin1String(kKey), text);
  store.sync();
  return store.status() == QSettings::NoError;
}
