// The application icon (resource 128 of the original templates): a spade on a playing card,
// drawn for dravenor, at the sizes the window system asks for.
#pragma once

#include <QIcon>

QIcon applicationIcon();
