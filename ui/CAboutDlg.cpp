#include "CAboutDlg.h"

#include <QLabel>
#include <QPushButton>

#include "AppIcon.h"
#include "DialogUnits.h"

namespace {

// The size Windows gives a large icon (SM_CXICON, SM_CYICON).
constexpr int kIconPixels = 32;

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("aboutDialog"));
  setWindowTitle(QStringLiteral("About dravenor"));
  setFont(DialogUnits::templateFont());
  const DialogUnits du(font());

  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("aboutIcon"));
  icon->setPixmap(applicationIcon().pixmap(kIconPixels, kIconPixels));
  icon->setGeometry(QRect(QPoint(du.x(11), du.y(17)), QSize(kIconPixels, kIconPixels)));

  // The template places the text without giving its size; it takes the room up to the button.
  auto* version = new QLabel(QStringLiteral("dravenor Version 1.0"), this);
  version->setObjectName(QStringLiteral("versionLabel"));
  version->setGeometry(du.rect(40, 10, 130, 8));

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("okButton"));
  ok->setGeometry(du.rect(178, 7, 50, 16));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  setFixedSize(du.size(235, 55));
}

CAboutDlg::~CAboutDlg() = default;
