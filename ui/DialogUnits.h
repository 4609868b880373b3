// Dialog units, the measure in which the dialog templates give their controls' positions and
// sizes, converted to pixels as Windows converts them: a horizontal unit is a quarter of the
// dialog font's average character width, a vertical unit an eighth of its height.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);

  // The font both templates name: "MS Shell Dlg" 8 point. Where that face does not exist the
  // font system substitutes its sans-serif face at the same size.
  static QFont templateFont();

  int baseX() const { return m_baseX; }
  int baseY() const { return m_baseY; }

  int x(int units) const;
  int y(int units) const;
  QRect rect(int left, int top, int width, int height) const;
  QSize size(int width, int height) const;

 private:
  int m_baseX;
  int m_baseY;
};
