#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <set>

#include "core/fonts/bundled_fonts.h"
#include "core/localization/app_localizations.h"
#include "core/localization/l10n.h"
#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "data/providers/board_sync_providers.h"
#include "data/providers/user_settings_state.h"
#include "domain/repositories/board_repository.h"
#include "domain/repositories/tile_repository.h"
#include "domain/repositories/user_settings_repository.h"
#include "presentation/app_settings/app_settings_screen.h"
#include "presentation/auth/email_field.h"
#include "presentation/auth/password_field.h"
#include "presentation/auth/primary_button.h"
#include "presentation/auth/register_screen.h"
#include "presentation/board_creation/board_create_screen.h"
#include "presentation/board_edit/board_edit_screen.h"
#include "presentation/board_edit/edit_grid_widgets.h"
#include "presentation/board_edit/edit_tile_grid.h"
#include "presentation/board_edit/tile_edit_screen.h"
#include "presentation/home/folder_dialogs.h"
#include "presentation/navigation/router_view.h"
#include "presentation/widgets/empty_cell.h"
#include "presentation/widgets/word_tile.h"
#include "support/window_input.h"
#include "support/workspace_fixture.h"

namespace tovaka {

using test::awaitTask;
using test::WorkspaceFixture;

namespace {

// What the walk finds wrong.
enum class Fit { text, cover, arrow, edge };

struct Fault {
    Fit kind;
    QString where;
    QString what;

    bool operator<(const Fault& other) const {
        return std::tie(kind, where, what) < std::tie(other.kind, other.where, other.what);
    }
};

// Places that cut their text with an ellipsis on purpose, by the object name of the widget or of one of its parents:
// names of boards, templates and folders in cards and lists of fixed width, whose whole name is elsewhere.
const QStringList kElidedByDesign{
    QStringLiteral("template-name"),
    QStringLiteral("folder-name"),
    QStringLiteral("folder-count"),
};

// A widget's path of object names from its window, for messages.
QString describe(const QWidget& widget) {
    QString path;
    for (const QWidget* w = &widget; w && !w->isWindow(); w = w->parentWidget())
        if (!w->objectName().isEmpty()) path = w->objectName() + (path.isEmpty() ? QString() : u'/' + path);
    return QStringLiteral("%1 (%2)").arg(path, QString::fromLatin1(widget.metaObject()->className()));
}

bool elidedByDesign(const QWidget& widget) {
    for (const QWidget* w = &widget; w; w = w->parentWidget())
        if (kElidedByDesign.contains(w->objectName())) return true;
    return false;
}

// What a widget shows of itself in its window: its rectangle cut by every parent.
QRect shownInWindow(const QWidget& widget) {
    const QWidget* window = widget.window();
    QRect shown(widget.mapTo(window, QPoint(0, 0)), widget.size());
    for (const QWidget* parent = widget.parentWidget(); parent && parent != window; parent = parent->parentWidget())
        shown &= QRect(parent->mapTo(window, QPoint(0, 0)), parent->size());
    return shown;
}

// Shown and not faded out to nothing (a widget that keeps a press fades instead of hiding).
bool reallyVisible(const QWidget& widget) {
    if (!widget.isVisible()) return false;
    for (const QWidget* w = &widget; w; w = w->parentWidget()) {
        auto* fade = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
        if (fade && fade->isEnabled() && fade->opacity() <= 0.01) return false;
        if (w->isWindow()) break;
    }
    return !shownInWindow(widget).isEmpty();
}

// ---------------------------------------------------------------------------------------------------------------
// Texts

// Paints a plain-text label's text as the label does, into a canvas with room around the label's text box, and
// tells where ink falls outside the box: that part of the text is cut off on the screen.
std::optional<QString> clippedLabelText(const QLabel& label) {
    const QString text = label.text();
    if (text.isEmpty() || label.textFormat() == Qt::RichText ||
        (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
        return std::nullopt;
    const int m = label.margin();
    const QRect box = label.contentsRect().adjusted(m, m, -m, -m);
    if (box.isEmpty()) return QStringLiteral("\"%1\" has no room at all").arg(text);
    constexpr int room = 64;
    QImage canvas(label.width() + 2 * room, label.height() + 2 * room, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setFont(label.font());
        painter.setLayoutDirection(label.layoutDirection());
        QPalette ink = label.palette();
        ink.setColor(QPalette::WindowText, Qt::black);
        // Unclipped, so that what the label's box cuts off shows in the room around it.
        int flags = QStyle::visualAlignment(label.layoutDirection(), label.alignment()) | Qt::TextDontClip |
                    (text.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
        if (label.wordWrap()) flags |= Qt::TextWordWrap;
        label.style()->drawItemText(&painter, box.translated(room, room), flags, ink, true, text, QPalette::WindowText);
    }
    const QRect inside = box.translated(room, room);
    // A glyph's bearing may reach a pixel past its box (a "j" at a line's start): that is not a cut.
    const QRect near = inside.adjusted(-1, -1, 1, 1);
    QRect ink;
    for (int y = 0; y < canvas.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        for (int x = 0; x < canvas.width(); ++x)
            if (qAlpha(line[x]) > 64 && !near.contains(x, y)) ink |= QRect(x, y, 1, 1);
    }
    if (ink.isEmpty()) return std::nullopt;
    return QStringLiteral("\"%1\" is cut: ink at %2,%3 %4x%5 outside its box %6x%7")
        .arg(text)
        .arg(ink.x() - inside.x())
        .arg(ink.y() - inside.y())
        .arg(ink.width())
        .arg(ink.height())
        .arg(box.width())
        .arg(box.height());
}

// A wrapped label that breaks its text into lines although its row has the room for it on one line (a heading
// broken into one word a line beside empty space).
std::optional<QString> brokenBesideRoom(const QLabel& label) {
    const QString text = label.text();
    const QWidget* parent = label.parentWidget();
    // A text broken into lines by its screen is broken on purpose.
    if (!label.wordWrap() || text.isEmpty() || !parent || Qt::mightBeRichText(text) || text.contains(u'\n'))
        return std::nullopt;
    const QFontMetrics metrics(label.font());
    const int lines =
        metrics.boundingRect(QRect(0, 0, label.contentsRect().width(), QWIDGETSIZE_MAX), Qt::TextWordWrap, text)
            .height() /
        metrics.lineSpacing();
    if (lines < 2) return std::nullopt;
    const QRect row = parent->layout() ? parent->layout()->contentsRect() : parent->contentsRect();
    int room = row.width();
    const QRect own = label.geometry();
    for (const QWidget* sibling : parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (sibling == &label || !sibling->isVisible() || sibling->isWindow()) continue;
        const QRect other = sibling->geometry();
        if (other.bottom() < own.top() || other.top() > own.bottom()) continue;
        room -= other.width() + 8;
    }
    const int oneLine =
        metrics.boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), Qt::TextWordWrap, text).width() +
        2 * label.margin() + label.contentsMargins().left() + label.contentsMargins().right();
    if (oneLine > room) return std::nullopt;
    return QStringLiteral("\"%1\" takes %2 lines in %3 px where its row has %4 px and it needs %5")
        .arg(text)
        .arg(lines)
        .arg(label.width())
        .arg(room)
        .arg(oneLine);
}

// A button's text that does not fit in what the button leaves for it: a push button cuts it, a tool button
// elides it in its middle.
std::optional<QString> clippedButtonText(const QAbstractButton& button) {
    const QString text = button.text();
    if (text.isEmpty()) return std::nullopt;
    if (auto* tool = qobject_cast<const QToolButton*>(&button)) {
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly) return std::nullopt;
        // A tool button elides a text it has no width for; a line box taller than the button is mostly leading.
        const QSize hint = tool->sizeHint();
        const int leading = tool->fontMetrics().lineSpacing() * 2 / 3;
        if (tool->width() >= hint.width() && tool->height() >= hint.height() - leading) return std::nullopt;
        return QStringLiteral("\"%1\" needs %2x%3 in %4x%5")
            .arg(text)
            .arg(hint.width())
            .arg(hint.height())
            .arg(tool->width())
            .arg(tool->height());
    }
    if (auto* push = qobject_cast<const QPushButton*>(&button)) {
        QStyleOptionButton option;
        option.initFrom(push);
        option.text = text;
        option.icon = push->icon();
        option.iconSize = push->iconSize();
        const QRect contents = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
        int need = QFontMetrics(push->font()).horizontalAdvance(QString(text).remove(u'&'));
        if (!push->icon().isNull()) need += push->iconSize().width() + 4;
        if (need <= contents.width()) return std::nullopt;
        return QStringLiteral("\"%1\" needs %2 in %3").arg(text).arg(need).arg(contents.width());
    }
    const QSize hint = button.sizeHint();
    if (button.width() >= hint.width()) return std::nullopt;
    return QStringLiteral("\"%1\" needs %2 in %3").arg(text).arg(hint.width()).arg(button.width());
}

// The ancestor that cuts a control off (the control reaches past it), other than a scrolling page, whose content
// runs past its view on purpose; null when the control is whole inside its parents.
const QWidget* cutBy(const QWidget& control) {
    const QWidget* window = control.window();
    const QRect own(control.mapTo(window, QPoint(0, 0)), control.size());
    for (const QWidget* parent = control.parentWidget(); parent && parent != window; parent = parent->parentWidget()) {
        if (parent->objectName() == QLatin1String("qt_scrollarea_viewport")) return nullptr;
        const QRect room(parent->mapTo(window, QPoint(0, 0)), parent->size());
        if (!room.contains(own)) return parent;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Covering

// The widgets from the window down to `widget`.
QList<const QWidget*> lineage(const QWidget& widget) {
    QList<const QWidget*> chain;
    for (const QWidget* w = &widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) chain.prepend(w);
    return chain;
}

// Whether `upper` is drawn over `lower` (both in one window, neither inside the other): of their ancestors that
// are siblings, the later child is drawn later.
bool drawnOver(const QWidget& upper, const QWidget& lower) {
    const QList<const QWidget*> a = lineage(upper);
    const QList<const QWidget*> b = lineage(lower);
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    if (i == 0 || i >= a.size() || i >= b.size()) return false;
    const QObjectList& children = a[i - 1]->children();
    return children.indexOf(const_cast<QWidget*>(a[i])) > children.indexOf(const_cast<QWidget*>(b[i]));
}

// Controls a user reads or works.
bool isControl(const QWidget& widget) {
    if (auto* label = qobject_cast<const QLabel*>(&widget)) return !label->text().isEmpty();
    return qobject_cast<const QAbstractButton*>(&widget) || qobject_cast<const QLineEdit*>(&widget) ||
           qobject_cast<const QAbstractSlider*>(&widget) || qobject_cast<const QComboBox*>(&widget) ||
           qobject_cast<const QAbstractSpinBox*>(&widget) || qobject_cast<const QPlainTextEdit*>(&widget) ||
           qobject_cast<const QTextEdit*>(&widget);
}

// Widgets that lie over others on purpose: the keyboard focus frame around its control, the fades at the ends of
// a row that scrolls sideways, toasts (whose places have tests of their own) and help popups over the page (which
// must keep off the app bar, below).
bool coversByDesign(const QWidget& widget) {
    return widget.objectName() == QLatin1String("keyboard-focus-frame") ||
           widget.objectName().startsWith(QLatin1String("edge-tint")) || widget.inherits("tovaka::ToastView") ||
           widget.objectName() == QLatin1String("appToastShadow") || widget.objectName() == QLatin1String("helpPopup");
}

// Whether a widget draws anything of its own: a plain holder of a layout draws nothing, so it covers nothing.
bool drawsItself(const QWidget& widget) {
    if (coversByDesign(widget)) return false;
    if (isControl(widget) || widget.autoFillBackground()) return true;
    if (const auto* frame = qobject_cast<const QFrame*>(&widget); frame && frame->frameShape() != QFrame::NoFrame)
        return true;
    if (widget.testAttribute(Qt::WA_StyledBackground) && !widget.styleSheet().isEmpty()) return true;
    const QByteArray name = widget.metaObject()->className();
    return !name.startsWith("Q");
}

// ---------------------------------------------------------------------------------------------------------------
// Arrows

// Whether a control leads back (its arrow then points to the start side; every other arrow points on, to the
// end side).
bool leadsBack(const QWidget& control) {
    if (control.objectName().contains(QLatin1String("back"), Qt::CaseInsensitive)) return true;
    const QString back = AppLocalizations::of(&control).commonBack();
    return control.accessibleName() == back || control.toolTip() == back;
}

// The way an arrow icon points by its name: -1 left, 1 right, 0 not an arrow. A mirrored drawing is named
// "<name>.mirrored".
int iconPoints(const QString& name) {
    const QString suffix = QStringLiteral(".mirrored");
    const int turn = name.endsWith(suffix) ? -1 : 1;
    const QString drawing = name.endsWith(suffix) ? name.chopped(suffix.size()) : name;
    if (drawing == QLatin1String("arrow_back") || drawing == QLatin1String("chevron_left")) return -turn;
    if (drawing == QLatin1String("arrow_forward") || drawing == QLatin1String("chevron_right") ||
        drawing == QLatin1String("send"))
        return turn;
    return 0;
}

// The way a text arrow points as drawn: brackets and angle quotes are mirrored in a right-to-left line.
int textPoints(const QString& text, Qt::LayoutDirection direction) {
    const QString mark = text.trimmed();
    const bool rtl = direction == Qt::RightToLeft;
    if (mark == QLatin1String("←")) return -1;
    if (mark == QLatin1String("→")) return 1;
    if (mark == QLatin1String("<") || mark == QStringLiteral("‹")) return rtl ? 1 : -1;
    if (mark == QLatin1String(">") || mark == QStringLiteral("›")) return rtl ? -1 : 1;
    return 0;
}

std::optional<QString> arrowAgainstDirection(const QWidget& widget) {
    int points = 0;
    QString shown;
    if (auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        points = iconPoints(button->icon().name());
        shown = button->icon().name();
        if (!points) {
            points = textPoints(button->text(), button->layoutDirection());
            shown = button->text();
        }
    } else if (auto* label = qobject_cast<const QLabel*>(&widget)) {
        points = textPoints(label->text(), label->layoutDirection());
        shown = label->text();
    } else if (auto* tile = qobject_cast<const WordTile*>(&widget)) {
        // A back tile's picture points back: it is drawn mirrored where the board runs right to left.
        if (tile->tile().tileAction != TileAction::goBack || !tile->pictureView()) return std::nullopt;
        const bool rtl = tile->layoutDirection() == Qt::RightToLeft;
        if (tile->isPictureMirrored() == rtl) return std::nullopt;
        return QStringLiteral("the back tile's picture is %1 in a %2 board")
            .arg(tile->isPictureMirrored() ? QStringLiteral("mirrored") : QStringLiteral("as drawn"),
                 rtl ? QStringLiteral("right-to-left") : QStringLiteral("left-to-right"));
    }
    if (!points) return std::nullopt;
    const bool back = leadsBack(widget);
    const int wanted = (widget.layoutDirection() == Qt::RightToLeft) == back ? 1 : -1;
    if (points == wanted) return std::nullopt;
    return QStringLiteral("\"%1\" points %2 on a control that leads %3 in a %4 layout")
        .arg(shown, points < 0 ? QStringLiteral("left") : QStringLiteral("right"),
             back ? QStringLiteral("back") : QStringLiteral("on"),
             widget.layoutDirection() == Qt::RightToLeft ? QStringLiteral("right-to-left")
                                                         : QStringLiteral("left-to-right"));
}

// ---------------------------------------------------------------------------------------------------------------
// The walk

// The layers that fill (nearly) the whole window, such as a page opened over another: what lies under one is out of
// sight, not covered.
QList<QWidget*> windowLayers(const QWidget& window, const QList<QWidget*>& painters) {
    QList<QWidget*> layers;
    const qint64 whole = qint64(window.width()) * window.height();
    for (QWidget* painter : painters) {
        // Only what fills its box hides what lies under it; a grid of tiles over a page does not.
        const bool opaque = painter->autoFillBackground() || painter->testAttribute(Qt::WA_OpaquePaintEvent) ||
                            (painter->testAttribute(Qt::WA_StyledBackground) && !painter->styleSheet().isEmpty());
        const QRect at = shownInWindow(*painter);
        if (opaque && 10 * qint64(at.width()) * at.height() >= 9 * whole) layers << painter;
    }
    return layers;
}

bool underALayer(const QWidget& widget, const QList<QWidget*>& layers) {
    const QRect at = shownInWindow(widget);
    return std::any_of(layers.cbegin(), layers.cend(), [&widget, &at](const QWidget* layer) {
        return layer != &widget && !layer->isAncestorOf(&widget) && !widget.isAncestorOf(layer) &&
               shownInWindow(*layer).contains(at) && drawnOver(*layer, widget);
    });
}

// Two labels of one form that show the same text (an error that repeats the hint under its field).
void findRepeatedTexts(const QList<QWidget*>& controls, std::vector<Fault>& faults) {
    QList<const QLabel*> labels;
    for (const QWidget* w : controls)
        if (auto* label = qobject_cast<const QLabel*>(w); label && label->text().trimmed().size() >= 8) labels << label;
    for (qsizetype i = 0; i < labels.size(); ++i)
        for (qsizetype j = i + 1; j < labels.size(); ++j) {
            const QLabel& a = *labels[i];
            const QLabel& b = *labels[j];
            if (a.text().trimmed() != b.text().trimmed()) continue;
            // Of one form: their nearest common parent is at most two levels above each.
            const QList<const QWidget*> la = lineage(a);
            const QList<const QWidget*> lb = lineage(b);
            qsizetype common = 0;
            while (common < la.size() && common < lb.size() && la[common] == lb[common]) ++common;
            if (la.size() - common > 2 || lb.size() - common > 2) continue;
            faults.push_back({Fit::text, describe(b),
                              QStringLiteral("\"%1\" is shown twice, also by %2").arg(b.text(), describe(a))});
        }
}

// Every visible label, button and field of the window, as the window shows it now.
std::vector<Fault> walk(const QWidget& window) {
    std::vector<Fault> faults;
    const QList<QWidget*> all = window.findChildren<QWidget*>();
    QList<QWidget*> shown;
    QList<QWidget*> painters;
    for (QWidget* w : all) {
        if (!reallyVisible(*w) || w->isWindow()) continue;
        shown << w;
        if (drawsItself(*w)) painters << w;
    }
    const QList<QWidget*> layers = windowLayers(window, painters);
    QList<QWidget*> controls;
    for (QWidget* w : std::as_const(shown)) {
        if (underALayer(*w, layers)) continue;
        if (isControl(*w)) controls << w;
        if (const std::optional<QString> arrow = arrowAgainstDirection(*w))
            faults.push_back({Fit::arrow, describe(*w), *arrow});
        if (elidedByDesign(*w)) continue;
        if (isControl(*w))
            if (const QWidget* parent = cutBy(*w))
                faults.push_back({Fit::text, describe(*w),
                                  QStringLiteral("reaches past %1, which cuts it off").arg(describe(*parent))});
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (const std::optional<QString> clipped = clippedLabelText(*label))
                faults.push_back({Fit::text, describe(*label), *clipped});
            else if (label->text().contains(QStringLiteral("…")) && label->text() != QStringLiteral("…"))
                faults.push_back({Fit::text, describe(*label), QStringLiteral("\"%1\" is elided").arg(label->text())});
            if (const std::optional<QString> broken = brokenBesideRoom(*label))
                faults.push_back({Fit::text, describe(*label), *broken});
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (const std::optional<QString> clipped = clippedButtonText(*button))
                faults.push_back({Fit::text, describe(*button), *clipped});
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            if (edit->height() < edit->minimumSizeHint().height())
                faults.push_back({Fit::text, describe(*edit),
                                  QStringLiteral("a field %1 high for a text that needs %2")
                                      .arg(edit->height())
                                      .arg(edit->minimumSizeHint().height())});
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            if (combo->width() < combo->minimumSizeHint().width())
                faults.push_back({Fit::text, describe(*combo),
                                  QStringLiteral("a box %1 wide that needs %2 for its text and arrow")
                                      .arg(combo->width())
                                      .arg(combo->minimumSizeHint().width())});
        }
    }
    findRepeatedTexts(controls, faults);
    // A help popup never lies over a screen's app bar and the controls in it.
    for (const QWidget* popup : std::as_const(shown)) {
        if (popup->objectName() != QLatin1String("helpPopup")) continue;
        for (const QWidget* bar : std::as_const(shown))
            if (bar->objectName().endsWith(QLatin1String("app-bar")) &&
                shownInWindow(*bar).intersects(shownInWindow(*popup)))
                faults.push_back({Fit::cover, describe(*bar), QStringLiteral("under a help popup")});
    }
    // A dialog keeps its buttons off its edges.
    if (qobject_cast<const QDialog*>(&window)) {
        constexpr int air = 16;
        for (const QWidget* control : std::as_const(controls)) {
            if (!qobject_cast<const QAbstractButton*>(control)) continue;
            const QRect at(control->mapTo(&window, QPoint(0, 0)), control->size());
            const int below = window.height() - 1 - at.bottom();
            const int left = at.left();
            const int right = window.width() - 1 - at.right();
            if (below < air || left < air || right < air)
                faults.push_back({Fit::edge, describe(*control),
                                  QStringLiteral("%1 px from the dialog's bottom, %2 from its left, %3 from its right")
                                      .arg(below)
                                      .arg(left)
                                      .arg(right)});
        }
    }
    // Covered: another widget that draws itself lies over a part of a control in view, drawn after it.
    for (QWidget* control : controls) {
        const QRect at = shownInWindow(*control);
        for (QWidget* other : painters) {
            if (other == control || other->isAncestorOf(control) || control->isAncestorOf(other)) continue;
            const QRect overlap = at & shownInWindow(*other);
            if (overlap.width() < 3 || overlap.height() < 3 || !drawnOver(*other, *control)) continue;
            faults.push_back({Fit::cover, describe(*control),
                              QStringLiteral("covered by %1 over %2x%3 at %4,%5")
                                  .arg(describe(*other))
                                  .arg(overlap.width())
                                  .arg(overlap.height())
                                  .arg(overlap.x())
                                  .arg(overlap.y())});
        }
    }
    return faults;
}

// The walk at the top, the middle and the end of every page that scrolls.
std::set<Fault> walkScrolled(const QWidget& window) {
    std::set<Fault> faults;
    QList<QScrollBar*> bars;
    for (QAbstractScrollArea* area : window.findChildren<QAbstractScrollArea*>())
        if (reallyVisible(*area) && area->verticalScrollBar()->maximum() > 0) bars << area->verticalScrollBar();
    for (const int percent : {0, 50, 100}) {
        for (QScrollBar* bar : std::as_const(bars)) bar->setValue(bar->maximum() * percent / 100);
        QCoreApplication::processEvents();
        if (const QString folder = qEnvironmentVariable("TOVAKA_FIT_PICTURES"); !folder.isEmpty() && percent > 0)
            const_cast<QWidget&>(window).grab().save(
                QStringLiteral("%1/%2-%3.png")
                    .arg(folder, QString::fromLatin1(QTest::currentDataTag()).replace(u'/', u'-'))
                    .arg(percent));
        for (Fault& fault : walk(window)) faults.insert(std::move(fault));
        if (bars.isEmpty()) break;
    }
    for (QScrollBar* bar : std::as_const(bars)) bar->setValue(0);
    return faults;
}

// Faults found in screens whose files are being changed elsewhere, known and still to mend: the screens (by the
// start of their row's name), the kind, the widget (a part of its path) and what is wrong. A row whose faults of a
// kind are all known ones is expected to fail; any other fault fails it. Once a fault is mended, its line goes.
struct KnownFault {
    const char* screen;
    Fit kind;
    const char* widget;
    const char* reason;
};

const std::vector<KnownFault>& knownFaults() {
    static const std::vector<KnownFault> faults{
        {"home", Fit::text, "board-card-name",
         "home: an Arabic board name on a card (\"طعام وشراب\") is cut at the bottom of its box; the dot under a "
         "letter is lost"},
        {"home", Fit::text, "section-title",
         "home: a section title (\"Template boards\") is measured a few pixels narrower than it draws; its last "
         "letter is cut"},
        {"workspace", Fit::text, "workspaceTitle",
         "patient workspace: the app bar's title (\"dana@example.org's boards\") is cut at the window's end on a "
         "phone instead of being elided with the whole title as its tooltip"},
    };
    return faults;
}

// The known fault that a found one is, if it is one.
const KnownFault* knownAs(const QString& screen, const Fault& fault) {
    for (const KnownFault& known : knownFaults())
        if (screen.startsWith(QLatin1String(known.screen)) && fault.kind == known.kind &&
            fault.where.contains(QLatin1String(known.widget)))
            return &known;
    return nullptr;
}

const char* kindName(Fit kind) {
    switch (kind) {
        case Fit::text:
            return "text";
        case Fit::cover:
            return "cover";
        case Fit::arrow:
            return "arrow";
        case Fit::edge:
            return "edge";
    }
    return "";
}

}  // namespace

// Every screen family the program has, in Hebrew, English and Arabic at a phone's, a tablet's and a desktop's size,
// walked label by label, button by button and field by field: no text is cut or elided unless the place means it,
// no control in view lies under another widget, and every arrow points the way the layout reads.
class TestScreensFit : public QObject {
    Q_OBJECT

private:
    static constexpr const char* kBoard = "food-board";
    static constexpr const char* kMainBoard = "main-board";
    static constexpr const char* kQuietBoard = "quiet-board";

    // The screens the walk opens, by name; each opener leaves the screen shown, settled and ready to walk.
    static QStringList screens() {
        return {QStringLiteral("sign-in"),      QStringLiteral("sign-up"),       QStringLiteral("sign-up-short"),
                QStringLiteral("home"),         QStringLiteral("home-help"),     QStringLiteral("board"),
                QStringLiteral("board-quiet"),  QStringLiteral("board-missing"), QStringLiteral("editor"),
                QStringLiteral("tile-editor"),  QStringLiteral("create"),        QStringLiteral("create-blank"),
                QStringLiteral("create-ai"),    QStringLiteral("settings"),      QStringLiteral("settings-preview"),
                QStringLiteral("patients"),     QStringLiteral("workspace"),     QStringLiteral("dialog-confirm"),
                QStringLiteral("dialog-folder")};
    }

    static void addRows() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QSize>("size");
        const QList<std::pair<const char*, QSize>> sizes{
            {"phone", QSize(400, 800)}, {"tablet", QSize(800, 1100)}, {"desktop", QSize(1280, 800)}};
        for (const QString& screen : screens())
            for (const AppLanguage language : {AppLanguage::he, AppLanguage::en, AppLanguage::ar})
                for (const auto& [name, size] : sizes)
                    QTest::addRow("%s/%s/%s", qPrintable(screen), qPrintable(languageCode(language)), name)
                        << screen << language << size;
    }

    // The boards the screens show: a Hebrew food board with a back tile, a board without a reading line, and a main
    // board that links to both.
    void addBoards() {
        AppProviders& p = world_->p();
        const Timestamp now = Timestamp::systemNow();
        const auto board = [&](const char* id, const QString& name) {
            BoardEntity b{.id = QString::fromLatin1(id), .name = name, .createdAt = now, .updatedAt = now};
            b.gridColumns = 4;
            b.gridRows = 3;
            b.accountUserId = world_->signedInId;
            return b;
        };
        awaitTask(p.boards().createBoard(board(kMainBoard, QStringLiteral("לוח ראשי"))));
        awaitTask(p.boards().createBoard(board(kBoard, QStringLiteral("אוכל ושתייה"))));
        BoardEntity quiet = board(kQuietBoard, QStringLiteral("משחקים"));
        quiet.showReadingLine = false;
        awaitTask(p.boards().createBoard(quiet));
        int order = 0;
        const auto tile = [&](const char* boardId, const QString& word, int column, int row) {
            TileEntity t{.id = QStringLiteral("%1-%2").arg(QString::fromLatin1(boardId)).arg(order),
                         .boardId = QString::fromLatin1(boardId),
                         .wordHebrew = word,
                         .wordCategory = WordCategory::noun,
                         .sortOrder = order++,
                         .createdAt = now,
                         .updatedAt = now};
            t.gridColumn = column;
            t.gridRow = row;
            return t;
        };
        TileEntity back = tile(kBoard, QStringLiteral("חזרה"), 0, 0);
        back.tileAction = TileAction::goBack;
        back.wordCategory = WordCategory::functionWord;
        back.imageSource = ImageSource::arasaac;
        back.arasaacId = 101995;
        back.imagePath = QStringLiteral("assets/images/tovaka/101995.png");
        awaitTask(p.tiles().createTile(back));
        awaitTask(p.tiles().createTile(tile(kBoard, QStringLiteral("לחם"), 1, 0)));
        awaitTask(p.tiles().createTile(tile(kBoard, QStringLiteral("מים"), 2, 0)));
        TileEntity link = tile(kMainBoard, QStringLiteral("אוכל ושתייה"), 0, 0);
        link.tileAction = TileAction::navigate;
        link.navigationBoardId = QString::fromLatin1(kBoard);
        awaitTask(p.tiles().createTile(link));
        awaitTask(p.tiles().createTile(tile(kMainBoard, QStringLiteral("אני"), 1, 0)));
        TileEntity games = tile(kMainBoard, QStringLiteral("משחקים"), 2, 0);
        games.tileAction = TileAction::navigate;
        games.navigationBoardId = QString::fromLatin1(kQuietBoard);
        quietLink_ = games.id;
        awaitTask(p.tiles().createTile(games));
        awaitTask(p.tiles().createTile(tile(kQuietBoard, QStringLiteral("כדור"), 0, 0)));
    }

    RouterView& view() { return *world_->view; }

    template <typename T>
    T* shownScreen() {
        T* shown = nullptr;
        if (!QTest::qWaitFor([&] { return (shown = qobject_cast<T*>(view().currentScreen())) != nullptr; }))
            return nullptr;
        return shown;
    }

    // Lets entrances, slides and fades run to their end.
    static void settle() {
        QTest::qWait(120);
        QCoreApplication::processEvents();
    }

    // Shows the screen (or opens the dialog) of a row and gives the window to walk.
    QWidget* open(const QString& screen, AppLanguage language, QSize size) {
        AppProviders& p = world_->p();
        awaitTask(p.userSettingsRepository().patchSettings({.appLanguage = language}));
        RouterView& v = world_->show(QStringLiteral("/home"));
        for (QDialog* left : v.window()->findChildren<QDialog*>()) delete left;
        v.setLocale(localeFor(language));
        v.setLayoutDirection(uiDirectionFor(language));
        v.resize(size);
        const auto go = [&](const QString& location) {
            world_->show(location);
            QCoreApplication::processEvents();
        };
        QWidget* walked = v.window();
        if (screen == QLatin1String("sign-in")) go(QStringLiteral("/login"));
        if (screen.startsWith(QLatin1String("sign-up"))) {
            go(QStringLiteral("/register"));
            auto* form = shownScreen<RegisterScreen>();
            if (!form) return nullptr;
            if (screen == QLatin1String("sign-up-short")) {
                // A password too short, submitted: the field says why.
                form->emailField()->setText(QStringLiteral("new@example.org"));
                form->passwordField()->setText(QStringLiteral("12345"));
                QTest::mouseClick(form->submitButton(), Qt::LeftButton);
            }
        }
        if (screen.startsWith(QLatin1String("home"))) {
            // A home of its own: the lock of the last one may still hold its hint.
            go(QStringLiteral("/login"));
            go(QStringLiteral("/home"));
            if (screen == QLatin1String("home-help")) {
                // A tap on the edit-mode lock tells how to open edit mode, in a bubble by the lock.
                settle();
                auto* lock = v.window()->findChild<QWidget*>(QStringLiteral("home-lock"));
                if (!lock) return nullptr;
                QTest::mouseClick(v.window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                  test::centreInWindow(*lock));
                if (!QTest::qWaitFor([&v] { return v.window()->findChild<QWidget*>(QStringLiteral("helpPopup")); }))
                    return nullptr;
            }
        }
        if (screen == QLatin1String("board")) go(QStringLiteral("/board/%1").arg(QString::fromLatin1(kBoard)));
        // A board that is gone: its page says so and offers the way back.
        if (screen == QLatin1String("board-missing")) go(QStringLiteral("/board/gone-board"));
        if (screen == QLatin1String("board-quiet")) {
            // Reached from another board, a board without a reading line shows a floating way back.
            go(QStringLiteral("/board/%1").arg(QString::fromLatin1(kMainBoard)));
            WordTile* link = nullptr;
            if (!QTest::qWaitFor([&] {
                    for (WordTile* tile : v.window()->findChildren<WordTile*>())
                        if (tile->tile().id == quietLink_ && tile->isVisible()) link = tile;
                    return link != nullptr;
                }))
                return nullptr;
            settle();
            QTest::mouseClick(v.window()->windowHandle(), Qt::LeftButton, Qt::NoModifier, test::centreInWindow(*link));
            if (!QTest::qWaitFor([&v] {
                    auto* floating = v.window()->findChild<QToolButton*>(QStringLiteral("floatingHomeButton"));
                    return floating && floating->isVisible() && floating->icon().name() != QLatin1String("home");
                }))
                return nullptr;
        }
        if (screen == QLatin1String("patients")) go(QStringLiteral("/manage-patients"));
        if (screen == QLatin1String("workspace")) {
            go(QStringLiteral("/manage-patients/%1?email=dana%40example.org").arg(patient_));
            // Walked once its list has come (its status line shows a mark while it waits).
            (void)QTest::qWaitFor([&v] {
                auto* status = v.window()->findChild<QLabel*>(QStringLiteral("workspaceStatus"));
                return status && status->text() != QStringLiteral("…");
            });
        }
        if (screen == QLatin1String("editor") || screen == QLatin1String("tile-editor")) {
            go(QStringLiteral("/board/%1/edit").arg(QString::fromLatin1(kBoard)));
            auto* editor = shownScreen<BoardEditScreen>();
            if (!editor || !QTest::qWaitFor([editor] { return editor->grid() && editor->grid()->emptyCellAt(3, 1); }))
                return nullptr;
            if (screen == QLatin1String("tile-editor")) {
                settle();
                QTest::mouseClick(editor->grid()->emptyCellAt(3, 1), Qt::LeftButton);
                if (!QTest::qWaitFor([&v] { return v.window()->findChild<TileEditScreen*>() != nullptr; }))
                    return nullptr;
            }
        }
        if (screen.startsWith(QLatin1String("create"))) {
            go(QStringLiteral("/create"));
            auto* create = shownScreen<BoardCreateScreen>();
            if (!create) return nullptr;
            settle();
            if (screen == QLatin1String("create-blank")) create->selectType(CreateType::scratch);
            if (screen == QLatin1String("create-ai")) create->selectType(CreateType::ai);
        }
        if (screen.startsWith(QLatin1String("settings")) || screen == QLatin1String("dialog-confirm")) {
            go(QStringLiteral("/settings"));
            auto* settings = shownScreen<AppSettingsScreen>();
            if (!settings ||
                !QTest::qWaitFor([settings] { return settings->state() == AppSettingsScreen::State::shown; }))
                return nullptr;
            settings->setPreviewExpanded(screen == QLatin1String("settings-preview"));
            if (screen == QLatin1String("dialog-confirm")) {
                // Adult pictures are asked about first: "are you sure?".
                auto* adult = settings->findChild<QAbstractButton*>(QStringLiteral("adult-image-option"));
                if (!adult) return nullptr;
                adult->click();
                if (!QTest::qWaitFor([&walked, settings] {
                        walked = settings->findChild<QDialog*>(QStringLiteral("adult-mode-confirm"));
                        return walked && walked->isVisible();
                    }))
                    return nullptr;
            }
        }
        if (screen == QLatin1String("dialog-folder")) {
            go(QStringLiteral("/home"));
            QWidget* home = view().currentScreen();
            folderAsking_.emplace(showFolderDetails(home, std::nullopt));
            if (!QTest::qWaitFor([&walked, home] {
                    walked = home->findChild<QDialog*>(QStringLiteral("folderDetailsDialog"));
                    return walked && walked->isVisible();
                }))
                return nullptr;
        }
        settle();
        if (!qEnvironmentVariableIsEmpty("TOVAKA_FIT_PICTURES"))
            walked->grab().save(qEnvironmentVariable("TOVAKA_FIT_PICTURES") + u'/' +
                                QString::fromLatin1(QTest::currentDataTag()).replace(u'/', u'-') +
                                QStringLiteral(".png"));
        return walked;
    }

    std::unique_ptr<WorkspaceFixture> world_;
    QString patient_;
    QString quietLink_;
    std::optional<QCoro::Task<std::optional<FolderDetails>>> folderAsking_;

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        loadBundledFonts(qEnvironmentVariable("TOVAKA_SOURCE_DIR") + QStringLiteral("/assets/fonts"));
        AppTheme::apply(*qApp, false);
        QLoggingCategory::setFilterRules(QStringLiteral("tovaka.*.info=false"));
        world_ = std::make_unique<WorkspaceFixture>();
        // Screens come in, slide and fade at once, so each is walked as it stands.
        world_->h.motion.set(true);
        world_->p().userSettings().start();  // the root window starts it in the program
        patient_ = world_->addAccount(QStringLiteral("dana@example.org"), world_->signedInId);
        world_->p().patients().refresh();
        addBoards();
    }

    void cleanupTestCase() {
        if (world_->view)
            for (QDialog* left : view().window()->findChildren<QDialog*>()) delete left;
        folderAsking_.reset();
        world_.reset();
    }

    // A wrapped label as narrow as Qt sizes one by itself: every line stays inside its box, in right-to-left
    // scripts too (the space at a break pushed a Hebrew line's last letter out of the box, "לתמונות" lost the stroke
    // of its tav).
    void wrappedLinesStayInTheirBox_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("role");
        QTest::newRow("hebrew heading") << QStringLiteral("ברירת מחדל לתמונות אנשים") << QStringLiteral("titleMedium");
        QTest::newRow("hebrew long") << QStringLiteral("השלמת תמונות חסרות מהמאגר הציבורי של סמלים")
                                     << QStringLiteral("titleMedium");
        QTest::newRow("arabic heading") << QStringLiteral("الملف الشخصي للمستخدم") << QStringLiteral("headlineMedium");
        QTest::newRow("english") << QStringLiteral("Default people images for every board")
                                 << QStringLiteral("titleMedium");
    }

    void wrappedLinesStayInTheirBox() {
        QFETCH(QString, text);
        QFETCH(QString, role);
        QWidget window;
        window.setLayoutDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        auto* label = new QLabel(text, &window);
        label->setProperty("textRole", role);
        label->setWordWrap(true);
        label->ensurePolished();
        // As a layout sizes it: its own width, and the height that width needs.
        const int width = label->sizeHint().width();
        label->resize(width, label->heightForWidth(width));
        QVERIFY(label->heightForWidth(label->width()) > label->fontMetrics().height());  // it does wrap
        const std::optional<QString> clipped = clippedLabelText(*label);
        QVERIFY2(!clipped, qPrintable(clipped.value_or(QString())));
    }

    // A keyboard user Tabs through the creation screen and the home: every control the focus lands on that shows
    // focus in a frame (buttons, cards) has the frame around it, in view.
    void everyTabStopIsFramed_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<AppLanguage>("language");
        for (const char* screen : {"create", "home", "settings"})
            for (const AppLanguage language : {AppLanguage::he, AppLanguage::en})
                QTest::addRow("%s/%s", screen, qPrintable(languageCode(language)))
                    << QString::fromLatin1(screen) << language;
    }

    void everyTabStopIsFramed() {
        QFETCH(QString, screen);
        QFETCH(AppLanguage, language);
        QWidget* window = open(screen, language, QSize(1280, 800));
        QVERIFY(window);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        int framed = 0;
        for (int stop = 0; stop < 12; ++stop) {
            QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
            QCoreApplication::processEvents();
            QWidget* focused = QApplication::focusWidget();
            if (!focused || !AppStyle::takesFocusFrame(focused)) continue;
            QCoreApplication::processEvents();
            const QWidget* frame = nullptr;
            for (const QWidget* f : window->findChildren<QWidget*>(QStringLiteral("keyboard-focus-frame")))
                if (f->isVisible()) frame = f;
            QVERIFY2(frame, qPrintable(QStringLiteral("no frame around ") + describe(*focused)));
            const QRect around(frame->mapTo(window, QPoint(0, 0)), frame->size());
            const QRect control(focused->mapTo(window, QPoint(0, 0)), focused->size());
            QVERIFY2(around.contains(control) && around != control, qPrintable(describe(*focused)));
            // Whole where its control is whole in view: not cut off by the control's parent.
            if (shownInWindow(*focused) == control)
                QVERIFY2(shownInWindow(*frame) == around,
                         qPrintable(QStringLiteral("the frame around %1 is cut off").arg(describe(*focused))));
            ++framed;
            if (!qEnvironmentVariableIsEmpty("TOVAKA_FIT_PICTURES"))
                window->grab().save(QStringLiteral("%1/tab-%2-%3.png")
                                        .arg(qEnvironmentVariable("TOVAKA_FIT_PICTURES"),
                                             QString::fromLatin1(QTest::currentDataTag()).replace(u'/', u'-'))
                                        .arg(stop));
        }
        QVERIFY2(framed >= 3, qPrintable(QString::number(framed)));
    }

    void everyScreenFits_data() { addRows(); }

    void everyScreenFits() {
        QFETCH(QString, screen);
        QFETCH(AppLanguage, language);
        QFETCH(QSize, size);
        const QWidget* window = open(screen, language, size);
        QVERIFY(window);
        if (!qobject_cast<const QDialog*>(window)) QCOMPARE(window->size(), size);
        const std::set<Fault> faults = walkScrolled(*window);
        for (const Fit kind : {Fit::text, Fit::cover, Fit::arrow, Fit::edge}) {
            QStringList found;
            const KnownFault* known = nullptr;
            bool allKnown = true;
            for (const Fault& f : faults) {
                if (f.kind != kind) continue;
                found << f.where + QStringLiteral(": ") + f.what;
                const KnownFault* is = knownAs(screen, f);
                if (!known) known = is;
                allKnown = allKnown && is;
            }
            if (!qEnvironmentVariableIsEmpty("TOVAKA_FIT_LIST"))
                for (const QString& line : std::as_const(found)) qWarning("%s %s", kindName(kind), qPrintable(line));
            if (!found.isEmpty() && allKnown) QEXPECT_FAIL("", known->reason, Continue);
            QVERIFY2(found.isEmpty(), qPrintable(QString::fromLatin1(kindName(kind)) + u'\n' + found.join(u'\n')));
        }
    }
};

}  // namespace tovaka

QTEST_MAIN(tovaka::TestScreensFit)
#include "test_screens_fit.moc"
