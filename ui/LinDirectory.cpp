/*
 * Stores and reads back the dialog's folder, names and check boxes. Each function opens its own
 * QSettings on the same organisation and application, so nothing is cached here and a load sees
 * what the last save wrote. Loading falls back quietly: an absent or unsuitable text leaves the
 * folder unset or the name empty. Each save calls sync before it asks for the status, because
 * setValue alone does not yet write and a failed write would go unnoticed.
 */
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
const char* const kRecursiveKey = "include_subfolders";
const char* const kExportKey = "export_boards";
const char* const kDoubleDummyKey = "double_dummy";

// The names, beside them; as long as the name fields take.
const char* const kPlayerKey = "player_name";
const char* const kPartnerKey = "partner_name";
constexpr qsizetype kMaxNameLength = 1023;

const char* const kOrganisation = "Calderwick";
const char* const kApplication = "velmora";

}  // namespace

bool load_lin_directory(QString& text) {
  const QSettings store(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kApplication);
  const QVariant value = store.value(QLatin1String(kKey));
  // An absent key yields an invalid QVariant, whose type is not QString either, so this test also
  // covers the first run. `text` is left untouched on both refusals.
  if (value.typeId() != QMetaType::QString) return false;
  const QString stored = value.toString();
  if (stored.size() > kMaxLength) return false;
  text = stored;
  return true;
}

CheckBoxes load_check_boxes() {
  const QSettings store(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kApplication);
  CheckBoxes boxes;
  // No type check here, unlike the texts: a settings file hands a stored bool back as the text
  // "true" or "false", and toBool understands both that and a real bool.
  boxes.teams = store.value(QLatin1String(kTeamsKey), false).toBool();
  boxes.skipBad = store.value(QLatin1String(kSkipBadKey), false).toBool();
  boxes.recursive = store.value(QLatin1String(kRecursiveKey), false).toBool();
  boxes.exportBoards = store.value(QLatin1String(kExportKey), false).toBool();
  boxes.doubleDummy = store.value(QLatin1String(kDoubleDummyKey), false).toBool();
  return boxes;
}

bool save_check_boxes(const CheckBoxes& boxes) {
  QSettings store(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kApplication);
  store.setValue(QLatin1String(kTeamsKey), boxes.teams);
  store.setValue(QLatin1String(kSkipBadKey), boxes.skipBad);
  store.setValue(QLatin1String(kRecursiveKey), boxes.recursive);
  store.setValue(QLatin1String(kExportKey), boxes.exportBoards);
  store.setValue(QLatin1String(kDoubleDummyKey), boxes.doubleDummy);
  store.sync();
  return store.status() == QSettings::NoError;
}

Names load_names() {
  const QSettings store(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kApplication);
  const auto name = [&](const char* key) {
    const QVariant value = store.value(QLatin1String(key));
    // Each name is judged alone: a partner's name of 1 024 characters is dropped while the
    // player's is still returned.
    if (value.typeId() != QMetaType::QString || value.toString().size() > kMaxNameLength) {
      return QString();
    }
    return value.toString();
  };
  return {name(kPlayerKey), name(kPartnerKey)};
}

bool save_names(const Names& names) {
  QSettings store(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kApplication);
  store.setValue(QLatin1String(kPlayerKey), names.player);
  store.setValue(QLatin1String(kPartnerKey), names.partner);
  store.sync();
  return store.status() == QSettings::NoError;
}

bool save_lin_directory(const QString& text) {
  QSettings store(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kApplication);
  store.setValue(QLatin1String(kKey), text);
  store.sync();
  return store.status() == QSettings::NoError;
}
