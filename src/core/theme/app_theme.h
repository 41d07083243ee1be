#pragma once

#include <QFont>
#include <QPalette>
#include <QString>

#include "core/theme/text_role.h"

class QApplication;

namespace tovaka {

// The two themes, light and dark high contrast, realised as an application QPalette, an application font and a
// style sheet. The root window calls apply() whenever high-contrast mode changes; open screens re-style at once.
// The theme change is immediate (no cross-fade).
//
// Dynamic properties that screens set on their widgets (set them before the widget is shown; after that call
// style()->unpolish(w); style()->polish(w)):
//   QPushButton  variant = "filled" (also when absent), "outlined", "text"   — the three button kinds
//   QCheckBox    variant = "switch"                                          — drawn as an on/off switch
//   QToolButton  variant = "segment" (checkable)  — one choice of a row; the checked one framed in primary, also
//                                                   while its row is disabled
//   QLabel       textRole = "displayLarge" | "headlineMedium" | "titleLarge" | "titleMedium" | "bodyLarge" |
//                           "bodyMedium" | "bodySmall" | "labelLarge"        — the type scale (default bodyMedium)
//   QLabel       tone = "secondary" | "hint" | "error" | "primary"          — textSecondary, textHint, error, primary
//   QFrame       role = "appBar"      — 64 high bar, surface background (use a QFrame, QWidget draws no background)
//   QLabel       role = "appBarTitle" — the app bar's title
//   QFrame       role = "card"        — card background, radius 16 (no elevation shadow: paint one if needed)
//   QLabel       role = "dialogTitle" — a dialog's title (dialog content labels default to bodyLarge size)
//   QFrame       role = "divider"     — a horizontal rule, 1 px (high contrast: the design's 1.5, drawn 2)
//   QFrame       role = "bottomSheet" — high contrast: dark sheet, top corners 24, white 2 px outline
//   QFrame       role = "snackBar"    — high contrast: dark bar, radius 12 (light: as its owner paints it)
//   QLineEdit / QTextEdit / QPlainTextEdit  error = true — outline in the error colour
// QLineEdit / QTextEdit / QPlainTextEdit (outline radius 12, focus outline), QListView (20 px rows, padding
// 24 x 14), QDialog, QMenu, QProgressBar and QToolTip are styled without properties. Colours that the palette
// carries (text, window, placeholder, highlight = focus colour) come from the application QPalette, so a widget's
// own palette still wins there. Elevation shadows are not part of the sheet. The control that takes the keyboard
// focus by Tab, Shift+Tab or a shortcut gets a 2 px primary frame just outside itself (a QFrame of role
// "focusFrame" that the sheet draws); text fields and switches show focus in their own outline.
class AppTheme {
public:
    // "Heebo" with "NotoSansArabic" as fallback, in the role's pixel size and weight.
    static QFont font(TextRole role);
    static int pixelSize(TextRole role);
    static QFont::Weight weight(TextRole role);
    // The stored name of a role, as used by the textRole property.
    static QString roleName(TextRole role);

    static QPalette palette(bool highContrast);
    static QString styleSheet(bool highContrast);
    // The style sheet min-height (content only) that makes an outlined push button `outerHeight` pixels high in
    // all, padding and border included.
    static int outlinedButtonMinHeight(int outerHeight, bool highContrast);
    // Application palette, font (bodyMedium) and style sheet, plus the style that draws switch check boxes.
    static void apply(QApplication& app, bool highContrast);
};

}  // namespace tovaka
