// The application icon (icon resource 128): a spade on a playing card on green baize,
// drawn for dravenor, at the sizes the window system asks for.
#pragma once

#include <QIcon>

QIcon applicationIcon();
