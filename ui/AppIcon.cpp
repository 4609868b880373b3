#include "AppIcon.h"

// The resources live in a static library, so they must be pulled in by name.
static void initResources() { Q_INIT_RESOURCE(dravenor); }

QIcon applicationIcon() {
  initResources();
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 256}) {
    icon.addFile(QStringLiteral(":/icons/dravenor-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}
