/*
 * Builds the voice part of the tile editor: three mode buttons (the word spoken, custom spoken
 * text, a recording), a custom-text field, and a recording box with a live level graph, the
 * current recording with play and remove, a record/stop button and a button for earlier
 * recordings. The section never changes the tile itself; each choice goes out as a TileVoiceChange
 * through callbacks_.onChanged, and the owner sends new values back through setValues, which
 * redraws through refresh. Recording runs in detached coroutines against the media service,
 * starting_ and recording_ keeping the order start, levels, stop, and a QPointer telling a
 * coroutine when the section was deleted while it waited.
 */
#include "presentation/board_edit/panels/tile_voice.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "core/utils/spoken_text.h"
#include "core/utils/text_script.h"
#include "data/services/analytics_service.h"
#include "data/services/media_storage_service.h"
#include "platform/audio_player.h"
#include "presentation/board_edit/panels/tile_voice_bank_sheet.h"
#include "presentation/widgets/app_icons.h"

namespace tovaka {

namespace {

// The mode texts are indexed by VoiceMode value, so their order must match the enum and the button
// names in the constructor.
constexpr int kLevelHeight = 40;
constexpr MessageId kModeTexts[3] = {MessageId::voiceTts, MessageId::voiceCustom, MessageId::voiceRecording};

// The voice modes side by side where the row has room for every label, each share as wide as its label asks (the
// room left over shared out in the same proportion); else one under the other across the whole width. A label is
// never cut.
class VoiceModeRow : public QWidget {
public:
    explicit VoiceModeRow(QWidget* parent) : QWidget(parent) {
        layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
        layout_->setContentsMargins(0, 0, 0, 0);
        layout_->setSpacing(0);
    }

    // An ignored horizontal policy leaves widths to the stretch factors that arrange() sets, so a
    // segment's size hint never forces the row wider.
    void add(QWidget* segment) {
        segment->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        layout_->addWidget(segment, 1);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        arrange();
    }
    bool event(QEvent* event) override {
        // A new label (another language) asks for a new layout.
        if (event->type() == QEvent::LayoutRequest) arrange();
        return QWidget::event(event);
    }

private:
    // Example: labels asking 80, 120 and 100 px need 300; at width 360 they sit side by side with
    // stretches 80:120:100, so the spare 60 px splits 16, 24 and 20; at width 280 the row turns
    // vertical. A zero hint counts as 1 so no stretch becomes 0.
    void arrange() {
        int needed = 0;
        for (int i = 0; i < layout_->count(); ++i) {
            QWidget* segment = layout_->itemAt(i)->widget();
            if (!segment) continue;
            const int hint = std::max(1, segment->sizeHint().width());
            needed += hint;
            // Only a change: setting a stretch asks for another layout.
            if (layout_->stretch(i) != hint) layout_->setStretch(i, hint);
        }
        const QBoxLayout::Direction direction = needed <= width() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        // Set only on a real change, for the same reason as the stretch: each set asks for another
        // layout and would come back here.
        if (layout_->direction() != direction) layout_->setDirection(direction);
    }

    QBoxLayout* layout_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// VoiceLevelDisplay

VoiceLevelDisplay::VoiceLevelDisplay(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("voice-levels"));
    setFixedHeight(kLevelHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Replaces the whole series and schedules a repaint; the caller owns the trimming to kMaxLevels.
void VoiceLevelDisplay::setLevels(const QList<double>& levels) {
    levels_ = levels;
    update();
}

// Bars run from the right edge leftward, newest level rightmost at x = width − 1.5 and each older
// one kBarStep further left; only the newest levels that fit the width are drawn. Each bar is
// centred vertically, its length 80% of the height times the level, held between 2 px and the full
// height: at height 40 a level of 0.5 gives 16 px and a level of 0 gives 2 px.
QList<QLineF> VoiceLevelDisplay::bars(const QList<double>& levels, QSizeF size) {
    QList<QLineF> lines;
    if (levels.isEmpty() || size.width() <= 0) return lines;
    const int fitting = int(std::floor(size.width() / kBarStep));
    const qsizetype first = std::max<qsizetype>(0, levels.size() - fitting);
    for (qsizetype i = levels.size() - 1; i >= first; --i) {
        const qreal x = size.width() - 1.5 - kBarStep * qreal(levels.size() - 1 - i);
        // Stops once a bar's position would fall left of the widget.
        if (x < 0) break;
        const qreal length = std::clamp(levels[i] * size.height() * 0.8, 2.0, size.height());
        const qreal middle = size.height() / 2;
        lines.append(QLineF(x, middle - length / 2, x, middle + length / 2));
    }
    return lines;
}

void VoiceLevelDisplay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppPaletteContext::colors(this).primary, kBarWidth, Qt::SolidLine, Qt::RoundCap));
    const QList<QLineF> lines = bars(levels_, size());
    if (!lines.isEmpty()) painter.drawLines(lines);
}

// ---------------------------------------------------------------------------------------------------------------
// TileVoiceSection

TileVoiceSection::TileVoiceSection(Services services, QString tileId, const TileVoiceValues& values,
                                   Callbacks callbacks, QWidget* parent)
    : QWidget(parent),
      services_(std::move(services)),
      tileId_(std::move(tileId)),
      values_(values),
      callbacks_(std::move(callbacks)),
      reportedMode_(initialMode(values.soundSource)) {
    setObjectName(QStringLiteral("tile-voice"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // Each button's index is its VoiceMode value: a click calls selectMode, and refresh checks
    // only the button of the effective mode, so the three act as one exclusive choice.
    auto* selector = new VoiceModeRow(this);
    selector->setObjectName(QStringLiteral("voice-modes"));
    const char* names[3] = {"voice-mode-tts", "voice-mode-custom", "voice-mode-recording"};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QToolButton(selector);
        button->setObjectName(QLatin1String(names[i]));
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        const auto mode = VoiceMode(i);
        connect(button, &QToolButton::clicked, this, [this, mode] { selectMode(mode); });
        // Within the width the panel has: a long label never widens the panel past its column.
        selector->add(button);
        modeButtons_[i] = button;
    }
    column->addWidget(selector);

    customField_ = new QLineEdit(this);
    customField_->setObjectName(QStringLiteral("voice-custom-text"));
    // The field shows the stored text only when the tile already uses custom speech; in the other
    // modes it starts empty.
    if (values.soundSource == SoundSource::custom) customField_->setText(values.soundPath.value_or(QString()));
    // textEdited fires only on user edits, not on setText, so filling the field in code reports
    // nothing; each keystroke sends the trimmed text as custom speech.
    connect(customField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        emitChange({.soundPath = text.trimmed(), .soundSource = SoundSource::custom});
    });
    // textChanged also fires for setText, so the direction follows the text from the start; when
    // inputDirectionOf finds none the widget's own direction is used, and without a neutral-text
    // service the direction is left as it is.
    connect(customField_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!services_.neutralText) return;
        customField_->setLayoutDirection(inputDirectionOf(text, *services_.neutralText).value_or(layoutDirection()));
    });
    column->addWidget(customField_);

    recordingBox_ = new QWidget(this);
    auto* recordingColumn = new QVBoxLayout(recordingBox_);
    recordingColumn->setContentsMargins(0, 0, 0, 0);
    recordingColumn->setSpacing(10);
    levelDisplay_ = new VoiceLevelDisplay(recordingBox_);
    recordingColumn->addWidget(levelDisplay_);

    recordingRow_ = new QWidget(recordingBox_);
    recordingRow_->setObjectName(QStringLiteral("voice-recording-row"));
    auto* row = new QHBoxLayout(recordingRow_);
    row->setContentsMargins(0, 0, 0, 0);
    auto* wave = new QLabel(recordingRow_);
    wave->setObjectName(QStringLiteral("voice-recording-icon"));
    // Without an icon service the label stays empty rather than showing a fallback.
    if (services_.icons) {
        wave->setPixmap(services_.icons->pixmap(QStringLiteral("volume_up"),
                                                AppPaletteContext::colors(this).primaryDark, 24, devicePixelRatioF()));
    }
    row->addWidget(wave);
    recordingLabel_ = new QLabel(recordingRow_);
    row->addWidget(recordingLabel_);
    durationLabel_ = new QLabel(recordingRow_);
    durationLabel_->setObjectName(QStringLiteral("voice-duration"));
    row->addWidget(durationLabel_);
    row->addStretch(1);
    playButton_ = new QToolButton(recordingRow_);
    playButton_->setObjectName(QStringLiteral("voice-play"));
    playButton_->setAutoRaise(true);
    connect(playButton_, &QToolButton::clicked, this, &TileVoiceSection::playRecording);
    row->addWidget(playButton_);
    removeButton_ = new QToolButton(recordingRow_);
    removeButton_->setObjectName(QStringLiteral("voice-remove"));
    removeButton_->setAutoRaise(true);
    connect(removeButton_, &QToolButton::clicked, this, &TileVoiceSection::removeRecording);
    row->addWidget(removeButton_);
    recordingColumn->addWidget(recordingRow_);

    recordButton_ = new QPushButton(recordingBox_);
    recordButton_->setObjectName(QStringLiteral("voice-record"));
    recordButton_->setProperty("variant", QStringLiteral("outlined"));
    recordButton_->setIconSize(QSize(22, 22));
    connect(recordButton_, &QPushButton::clicked, this, &TileVoiceSection::toggleRecording);
    recordingColumn->addWidget(recordButton_);

    bankButton_ = new QPushButton(recordingBox_);
    bankButton_->setObjectName(QStringLiteral("voice-bank"));
    bankButton_->setProperty("variant", QStringLiteral("text"));
    connect(bankButton_, &QPushButton::clicked, this, [this] { openRecordingBank(); });
    recordingColumn->addWidget(bankButton_);
    column->addWidget(recordingBox_);

    // retranslate sets every text and ends in refresh, so the first display already matches the
    // mode of the given values.
    retranslate();
    // The bank loads in the background; until it returns bank_ is empty and the earlier-recordings
    // button stays hidden.
    if (services_.recordingBank) {
        [[maybe_unused]] auto detached = loadBank(QPointer<TileVoiceSection>(this), services_.recordingBank);
    }
}

// Closes an open bank sheet and cancels an active recording; a recording still starting is
// cancelled by start() itself once it finds the section gone.
TileVoiceSection::~TileVoiceSection() {
    if (sheet_) sheet_->dismiss();
    cancelRunningRecording();
}

// The mode shown while the user hasn't picked one; tts and any unlisted value fall through to tts.
VoiceMode TileVoiceSection::initialMode(SoundSource source) {
    switch (source) {
        case SoundSource::custom:
            return VoiceMode::customTts;
        case SoundSource::recorded:
            return VoiceMode::recording;
        case SoundSource::tts:
            break;
    }
    return VoiceMode::tts;
}

// The user's pick wins once made; before that the mode follows the stored sound source and so
// tracks values passed to setValues.
VoiceMode TileVoiceSection::effectiveMode() const { return chosen_.value_or(initialMode(values_.soundSource)); }

QString TileVoiceSection::customText() const { return customField_->text(); }

// Equal values return early, so values that come back unchanged cause no redraw.
void TileVoiceSection::setValues(const TileVoiceValues& values) {
    if (values == values_) return;
    values_ = values;
    refresh();
}

void TileVoiceSection::emitChange(const TileVoiceChange& change) {
    if (callbacks_.onChanged) callbacks_.onChanged(change);
}

void TileVoiceSection::stopListening() {
    if (levelSubscription_) disconnect(levelSubscription_);
    levelSubscription_ = {};
}

// Acts only during an active recording; the service call is detached and its outcome is not
// awaited.
void TileVoiceSection::cancelRunningRecording() {
    if (!recording_) return;
    stopListening();
    recording_ = false;
    levels_.clear();
    // The service deletes the file; it outlives every panel.
    [[maybe_unused]] auto detached = services_.media.cancelRecording();
}

// Leaving the recording mode cancels a recording in progress; picking the recording mode starts
// nothing by itself.
void TileVoiceSection::selectMode(VoiceMode mode) {
    if (mode != VoiceMode::recording) cancelRunningRecording();
    chosen_ = mode;
    switch (mode) {
        case VoiceMode::tts: {
            const QString word = values_.word.trimmed();
            std::optional<QString> pointed;
            // The tile's pointed text goes along only when nikudBelongsTo accepts it for the
            // trimmed word; otherwise the change carries no nikudText.
            if (nikudBelongsTo(values_.nikudText, word)) pointed = values_.nikudText;
            emitChange({.soundPath = QString(), .soundSource = SoundSource::tts, .nikudText = pointed});
            break;
        }
        case VoiceMode::customTts: {
            const QString text = customField_->text().trimmed();
            std::optional<QString> pointed;
            if (nikudBelongsTo(values_.nikudText, text)) pointed = values_.nikudText;
            emitChange({.soundPath = text, .soundSource = SoundSource::custom, .nikudText = pointed});
            break;
        }
        case VoiceMode::recording:
            // The tile keeps its sound until a recording is made or chosen.
            break;
    }
    refresh();
}

// A tap while a start is pending is ignored. When stopping, the controls return to idle at once,
// before the service has stopped, and stop() reports the file once it is ready.
void TileVoiceSection::toggleRecording() {
    if (starting_) return;
    if (recording_) {
        stopListening();
        recording_ = false;
        levels_.clear();
        refresh();
        [[maybe_unused]] auto detached = stop(QPointer<TileVoiceSection>(this), &services_.media);
        return;
    }
    // starting_ stays set until start() finishes, whether the start succeeded, failed or threw.
    starting_ = true;
    [[maybe_unused]] auto detached =
        start(QPointer<TileVoiceSection>(this), &services_.media, services_.startRecording);
}

// begin, when given, replaces the service's own startRecording; an exception counts as not started
// and is only logged.
QCoro::Task<void> TileVoiceSection::start(QPointer<TileVoiceSection> self, MediaStorageService* media,
                                          std::function<QCoro::Task<bool>()> begin) {
    bool started = false;
    try {
        auto starting = begin ? begin() : media->startRecording();
        started = co_await starting;
    } catch (const std::exception& error) {
        qCWarning(lcMedia).noquote() << "Recording error:" << describeError(error);
    }
    // Cleared before any other check so a failed start leaves the record button usable again.
    if (self) self->starting_ = false;
    if (!started) co_return;
    // Nobody is left to stop it, or the user left the recording mode while it was starting: the microphone must
    // not stay open, and its file goes.
    if (!self || self->effectiveMode() != VoiceMode::recording) {
        auto cancelling = media->cancelRecording();
        co_await cancelling;
        co_return;
    }
    self->recording_ = true;
    self->levels_.clear();
    // Levels are received only after recording_ is set; the section is the connection's context so
    // it ends with the section, and stopListening cuts it on stop or cancel.
    self->levelSubscription_ = connect(media, &MediaStorageService::amplitudeReading, self.data(),
                                       [section = self.data()](double dbfs) { section->onLevel(dbfs); });
    self->refresh();
}

// An exception or an empty result leaves the tile as it was; with the section gone the finished
// file is reported nowhere.
QCoro::Task<void> TileVoiceSection::stop(QPointer<TileVoiceSection> self, MediaStorageService* media) {
    std::optional<FinishedRecording> finished;
    try {
        auto stopping = media->stopRecording();
        finished = co_await stopping;
    } catch (const std::exception& error) {
        qCWarning(lcMedia).noquote() << "Recording error:" << describeError(error);
    }
    if (!finished || !self) co_return;
    // The duration is kept only here, so a tile opened with an existing recording shows no
    // duration until a new one is made.
    self->durationMs_ = finished->durationMs;
    self->emitChange({.soundPath = finished->path, .soundSource = SoundSource::recorded});
    self->services_.analytics.audioRecorded(self->tileId_);
    self->refresh();
}

double TileVoiceSection::levelFromDbfs(double dbfs) { return std::clamp((dbfs + 60.0) / 60.0, 0.0, 1.0); }

void TileVoiceSection::onLevel(double dbfs) {
    if (!recording_) return;
    levels_.append(levelFromDbfs(dbfs));
    while (levels_.size() > kMaxLevels) levels_.removeFirst();
    levelDisplay_->setLevels(levels_);
}

// Anything under one second shows as 0:01 so a short recording never reads 0:00; longer ones
// truncate to whole seconds: 65 400 ms gives 1:05 and 600 000 ms gives 10:00.
QString TileVoiceSection::formatDuration(qint64 milliseconds) {
    if (milliseconds < 1000) return QStringLiteral("0:01");
    const qint64 seconds = milliseconds / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void TileVoiceSection::play(const QString& relativePath) {
    // A stored path may come from another account; only a file of the media folders is played, never a web or
    // remote reference (the player would open it as a file relative to the working folder).
    if (!services_.media.isInitialized()) return;
    const std::optional<QString> file = services_.media.mediaFilePath(relativePath);
    if (!file) return;
    [[maybe_unused]] auto detached = services_.player.play(*file);
}

// Plays only when the tile's source is a recording with a non-empty path.
void TileVoiceSection::playRecording() {
    if (values_.soundSource != SoundSource::recorded || values_.soundPath.value_or(QString()).isEmpty()) return;
    play(*values_.soundPath);
}

// Clears the shown duration and reports spoken-word speech with an empty path; if the user never
// picked a mode, the effective mode then follows the new source back to tts.
void TileVoiceSection::removeRecording() {
    durationMs_.reset();
    emitChange({.soundPath = QString(), .soundSource = SoundSource::tts});
}

// A failed load leaves items empty, which hides the bank button; results are applied only if the
// section still exists.
QCoro::Task<void> TileVoiceSection::loadBank(QPointer<TileVoiceSection> self, RecordingBank bank) {
    std::vector<RecordedSoundItem> items;
    try {
        auto loading = bank();
        items = co_await loading;
    } catch (const std::exception& error) {
        qCWarning(lcMedia).noquote() << "Recording bank error:" << describeError(error);
    }
    if (!self) co_return;
    self->bank_ = std::move(items);
    self->refresh();
}

RecordingBankSheet* TileVoiceSection::openRecordingBank() {
    // Returns the sheet already open, or null when the bank is empty; otherwise opens one that
    // marks the tile's current recording.
    if (bank_.empty() || sheet_) return sheet_;
    std::optional<QString> current;
    if (values_.soundSource == SoundSource::recorded) current = values_.soundPath;
    QPointer<TileVoiceSection> self(this);
    // Both callbacks hold a QPointer and do nothing once the section is gone: one plays a bank
    // item, the other makes it the tile's sound.
    sheet_ = new RecordingBankSheet(
        this, bank_, current, services_.icons,
        [self](const QString& path) {
            if (self) self->play(path);
        },
        [self](const QString& path) {
            if (self) self->emitChange({.soundPath = path, .soundSource = SoundSource::recorded});
        });
    sheet_->show();
    sheet_->raise();
    sheet_->setFocus();
    return sheet_;
}

// Applies the whole state at once: checked button and visible controls from the effective mode,
// the level graph only while recording, and the recording row only when not recording and a
// recorded path exists.
void TileVoiceSection::refresh() {
    const AppPalette& colors = AppPaletteContext::colors(this);
    const AppLocalizations& texts = AppLocalizations::of(this);
    const VoiceMode mode = effectiveMode();
    for (int i = 0; i < 3; ++i) modeButtons_[i]->setChecked(VoiceMode(i) == mode);
    customField_->setVisible(mode == VoiceMode::customTts);
    recordingBox_->setVisible(mode == VoiceMode::recording);

    levelDisplay_->setVisible(recording_);
    levelDisplay_->setLevels(levels_);
    const bool hasRecording =
        values_.soundSource == SoundSource::recorded && !values_.soundPath.value_or(QString()).isEmpty();
    recordingRow_->setVisible(!recording_ && hasRecording);
    durationLabel_->setVisible(durationMs_.has_value());
    durationLabel_->setText(durationMs_ ? formatDuration(*durationMs_) : QString());

    const QColor ink = recording_ ? colors.error : colors.outlinedButton;
    recordButton_->setText(texts.text(recording_ ? MessageId::voiceStop : MessageId::voiceRecording));
    if (services_.icons) {
        recordButton_->setIcon(services_.icons->icon(recording_ ? QStringLiteral("stop") : QStringLiteral("mic"), ink));
    }
    // Red text and border mark the stop state; an empty stylesheet returns the button to its
    // themed look.
    recordButton_->setStyleSheet(
        recording_
            ? QStringLiteral("QPushButton { color: %1; border-color: %1; }").arg(colors.error.name(QColor::HexArgb))
            : QString());
    bankButton_->setVisible(!bank_.empty());

    // The owner hears of the effective mode only when it differs from the last one reported,
    // starting from the mode the values gave at construction, so a refresh with nothing new stays
    // silent.
    if (mode != reportedMode_) {
        reportedMode_ = mode;
        if (callbacks_.onEffectiveModeChanged) callbacks_.onEffectiveModeChanged(mode);
    }
}

void TileVoiceSection::retranslate() {
    const AppLocalizations& texts = AppLocalizations::of(this);
    const AppPalette& colors = AppPaletteContext::colors(this);
    for (int i = 0; i < 3; ++i) modeButtons_[i]->setText(texts.text(kModeTexts[i]));
    customField_->setPlaceholderText(texts.text(MessageId::voiceCustomHint));
    recordingLabel_->setText(texts.text(MessageId::voiceCustomRecording));
    playButton_->setToolTip(texts.text(MessageId::voicePlay));
    playButton_->setAccessibleName(texts.text(MessageId::voicePlay));
    removeButton_->setToolTip(texts.text(MessageId::voiceRemoveRecording));
    removeButton_->setAccessibleName(texts.text(MessageId::voiceRemoveRecording));
    if (services_.icons) {
        playButton_->setIcon(services_.icons->icon(QStringLiteral("play"), colors.primaryDark));
        removeButton_->setIcon(services_.icons->icon(QStringLiteral("delete"), colors.error));
    } else {
        playButton_->setText(texts.text(MessageId::voicePlay));
        removeButton_->setText(texts.text(MessageId::voiceRemoveRecording));
    }
    bankButton_->setText(texts.text(MessageId::voicePreviousRecordings));
    refresh();
}

void TileVoiceSection::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A locale change brings new texts and a palette change new icon colours; both rerun
    // retranslate, which ends in refresh.
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::PaletteChange) retranslate();
}

}  // namespace tovaka
