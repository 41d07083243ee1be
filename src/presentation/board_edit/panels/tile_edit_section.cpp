/*
 * Builds one titled block of an editor panel: a hairline divider for every block after index zero,
 * a wrapping demi-bold title, then an inner column that addChild fills from top to bottom. The
 * static fill() picks the card colour for the theme in effect, translucent grey under high
 * contrast and an opaque light fill otherwise.
 */
#include "presentation/board_edit/panels/tile_edit_section.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "core/theme/app_palette_context.h"
#include "core/theme/app_theme.h"
#include "core/theme/tile_edit_colors.h"

namespace tovaka {

namespace {

// Gaps in pixels below the divider and below the title; the title's point size replaces the one
// the body-large theme font brings.
constexpr int kGapAfterDivider = 12;
constexpr int kGapAfterTitle = 8;
constexpr int kTitlePointSize = 18;

}  // namespace

TileEditSection::TileEditSection(int index, const QString& title, QWidget* parent) : QWidget(parent), m_index(index) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Only a positive index gets the divider, so index 0 (and any negative index) starts straight
    // with the title.
    if (m_index > 0) {
        auto* divider = new QFrame(this);
        divider->setObjectName(QStringLiteral("sectionDivider"));
        divider->setProperty("role", QStringLiteral("divider"));
        divider->setFrameShape(QFrame::HLine);
        divider->setFixedHeight(1);
        column->addWidget(divider);
        column->addSpacing(kGapAfterDivider);
    }
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("sectionTitle"));
    QFont font = AppTheme::font(TextRole::bodyLarge);
    font.setPointSize(kTitlePointSize);
    font.setWeight(QFont::DemiBold);
    m_title->setFont(font);
    // Wrapping lets a long title break onto more lines instead of asking for a wider section.
    m_title->setWordWrap(true);
    column->addWidget(m_title);
    column->addSpacing(kGapAfterTitle);
    // The inner column is created without a parent; addLayout hands it to the outer column, and
    // addChild appends below the title.
    m_content = new QVBoxLayout();
    m_content->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_content);
}

QString TileEditSection::title() const { return m_title->text(); }

void TileEditSection::addChild(QWidget* child) { m_content->addWidget(child); }

QColor TileEditSection::fill(const QWidget* context) {
    // High contrast gets a grey whose alpha comes from the colour table, so the card stays
    // see-through; every other theme gets the opaque light fill.
    if (AppPaletteContext::colors(context).isHighContrast) {
        QColor grey = QColor::fromRgb(tile_edit_colors::cardFillHighContrast);
        grey.setAlpha(tile_edit_colors::cardFillHighContrastAlpha);
        return grey;
    }
    return QColor::fromRgb(tile_edit_colors::cardFillLight);
}

}  // namespace tovaka
