// The dialog's command line. The dialog takes no options of its own: --help and --version are
// answered on standard output before any window system is opened (so they need no display), the
// internal --screenshot FILE is handled by main, and any other argument is left alone, as Qt's
// own options are.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The text to print for `arguments` (the program's name first) when they ask for help (-h,
// --help) or the version (-v, --version); nothing when they ask for neither, and the dialog
// opens as usual.
std::optional<QString> helpOrVersionText(const QStringList& arguments);
