#include "DialogUnits.h"

#include <QFontMetrics>

namespace {

// Windows' MulDiv for the non-negative values used here: a * b / c rounded to nearest.
int mulDiv(int a, int b, int c) { return (2 * a * b + c) / (2 * c); }

}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  // The average width is taken over the 52 letters and rounded as Windows rounds it.
  const int letters = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  m_baseX = (letters / 26 + 1) / 2;
  m_baseY = metrics.height();
}

QFont DialogUnits::templateFont() {
  QFont font(QStringLiteral("MS Shell Dlg"), 8);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

int DialogUnits::x(int units) const { return mulDiv(units, m_baseX, 4); }

int DialogUnits::y(int units) const { return mulDiv(units, m_baseY, 8); }

QRect DialogUnits::rect(int left, int top, int width, int height) const {
  return QRect(x(left), y(top), x(width), y(height));
}

QSize DialogUnits::size(int width, int height) const { return QSize(x(width), y(height)); }
