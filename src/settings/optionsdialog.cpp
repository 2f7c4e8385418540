#include "optionsdialog.h"

#include "colorpalette.h"
#include "fixedtexts.h"
#include "platform/dialoggeometry.h"
#include "settings.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedLayout>
#include <QTabBar>

#include <array>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace velmora {

namespace {

constexpr int paletteSize = int(colorPalette.size());
constexpr int blueIndex = 4;
constexpr int blackIndex = 1;

QFont labelFont(qreal pointSize) {
    QFont font(fixedtexts::fontNames[0].toString());
    font.setPointSizeF(pointSize);
    return font;
}

// The caption that heads a frame.
QLabel *frameLabel(QWidget *frame, const QString &name) {
    auto *label = new QLabel(frame);
    label->setObjectName(name);
    label->setFont(labelFont(9.75));
    return label;
}

void setColors(QWidget *widget, const QColor &background, const QColor &text) {
    QPalette pal = widget->palette();
    if (background.isValid()) {
        pal.setColor(QPalette::Window, background);
        pal.setColor(QPalette::Button, background);
        widget->setAutoFillBackground(true);
    }
    if (text.isValid()) {
        pal.setColor(QPalette::WindowText, text);
        pal.setColor(QPalette::ButtonText, text);
    }
    widget->setPalette(pal);
}

// A palette index held as text: a whole number 0 to 8, or nothing.
std::optional<int> paletteIndex(const QString &text) {
    const std::optional<qint32> value = Settings::toInt32(text);
    if (!value || *value < 0 || *value >= paletteSize)
        return std::nullopt;
    return *value;
}

// +1 for a key that turns to the next page, -1 for the page before, 0 otherwise.
int pageStep(const QKeyEvent &event) {
    const bool shift = event.modifiers() & Qt::ShiftModifier;
    switch (event.key()) {
    case Qt::Key_Tab:
        return shift ? -1 : 1;
    case Qt::Key_Backtab:
        return -1;
    case Qt::Key_PageDown:
        return 1;
    case Qt::Key_PageUp:
        return -1;
    default:
        return 0;
    }
}

} // namespace

struct OptionsDialog::Ui {
    QTabBar *tabStrip = nullptr;
    QStackedLayout *frames = nullptr;
    QFrame *frmBackground = nullptr;
    QFrame *frmFont = nullptr;
    QFrame *frmLanguage = nullptr;
    QButtonGroup *tableColours = nullptr; // Option1
    QButtonGroup *textColours = nullptr;  // Option2
    QCheckBox *gridLines = nullptr;       // Check1
    QComboBox *fonts = nullptr;           // Combo1
    QListWidget *languages = nullptr;     // List1
    QLabel *tableColourLabel = nullptr;   // Label1
    QLabel *textColourLabel = nullptr;    // Label2
    QLabel *fontLabel = nullptr;          // Label3
    QLabel *languageLabel = nullptr;      // Label4
    QLabel *restartNotice = nullptr;      // Label5
    QLabel *loadError = nullptr;          // Label6
    QPushButton *accept = nullptr;        // Command1
};

OptionsDialog::OptionsDialog(WindowContext &context, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_ui(new Ui), m_context(context) {
    setObjectName(u"options"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);

    m_ui->tabStrip = new QTabBar(this);
    m_ui->tabStrip->setObjectName(u"TabStrip1"_s);
    m_ui->tabStrip->setDrawBase(true);
    m_ui->tabStrip->setExpanding(false);
    for (int i = 0; i < 3; ++i)
        m_ui->tabStrip->addTab(QString());

    auto *body = new QFrame(this);
    body->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    m_ui->frames = new QStackedLayout;
    buildBackgroundFrame();
    buildFontFrame();
    buildLanguageFrame();

    m_ui->accept = new QPushButton(body);
    m_ui->accept->setObjectName(u"Command1"_s);
    m_ui->accept->setAutoDefault(false);
    m_ui->accept->setDefault(false);
    m_ui->accept->setMinimumSize(twipsToPixels(1335, 735));

    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(twipsToPixels(120), twipsToPixels(60), twipsToPixels(120),
                                   twipsToPixels(120));
    bodyLayout->setSpacing(twipsToPixels(105));
    bodyLayout->addLayout(m_ui->frames);
    bodyLayout->addWidget(m_ui->accept, 0, Qt::AlignRight);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(twipsToPixels(30), twipsToPixels(30), twipsToPixels(30),
                             twipsToPixels(30));
    root->setSpacing(0);
    root->addWidget(m_ui->tabStrip);
    root->addWidget(body);
    root->setSizeConstraint(QLayout::SetFixedSize);

    applyTexts();
    showState();
    chainTabOrder();

    connect(m_ui->tabStrip, &QTabBar::currentChanged, this, &OptionsDialog::showTab);
    // A colour applies when its button becomes checked, however that happens: a
    // click, the arrow keys, or a screen reader's toggle action.
    connect(m_ui->tableColours, &QButtonGroup::idToggled, this, [this](int index, bool checked) {
        if (checked)
            chooseTableColour(index);
    });
    connect(m_ui->textColours, &QButtonGroup::idToggled, this, [this](int index, bool checked) {
        if (checked)
            chooseTextColour(index);
    });
    connect(m_ui->languages, &QListWidget::itemSelectionChanged, this,
            &OptionsDialog::chooseLanguage);
    connect(m_ui->gridLines, &QCheckBox::stateChanged, this, &OptionsDialog::applyGridlines);
    connect(m_ui->fonts, &QComboBox::currentIndexChanged, this, &OptionsDialog::applyFont);
    connect(m_ui->accept, &QPushButton::clicked, this, &QDialog::accept);
}

OptionsDialog::~OptionsDialog() {
    delete m_ui;
}

void OptionsDialog::buildBackgroundFrame() {
    const QPalette app;
    QVBoxLayout *layout = colorFrame(u"frmBackground"_s, 0, 1, [&](int i) {
        // Each button is a swatch of the colour it gives the table.
        const bool whiteCaption = i == blackIndex || i == blueIndex;
        return Swatch{resolveColorValue(colorPalette[size_t(i)].background, app),
                      whiteCaption ? QColor(Qt::white) : QColor(Qt::black)};
    });
    m_ui->gridLines = new QCheckBox(m_ui->frmBackground);
    m_ui->gridLines->setObjectName(u"Check1"_s);
    m_ui->gridLines->setChecked(true);
    layout->addWidget(m_ui->gridLines, 0, Qt::AlignLeft);
    layout->addStretch(1);
}

void OptionsDialog::buildFontFrame() {
    const QPalette app;
    QVBoxLayout *layout = colorFrame(u"frmFont"_s, 1, 2, [&](int i) {
        // Each caption in the colour it gives the text, on black; "Black" on white.
        if (i == blackIndex)
            return Swatch{QColor(Qt::white), QColor()};
        return Swatch{QColor(Qt::black), resolveColorValue(colorPalette[size_t(i)].text, app)};
    });
    QFrame *frame = m_ui->frmFont;
    m_ui->fontLabel = frameLabel(frame, u"Label3"_s);
    m_ui->fontLabel->setAlignment(Qt::AlignCenter);
    m_ui->fonts = new QComboBox(frame);
    m_ui->fonts->setObjectName(u"Combo1"_s);
    m_ui->fonts->setEditable(false);
    for (QStringView name : fixedtexts::fontNames)
        m_ui->fonts->addItem(name.toString());
    m_ui->fonts->setCurrentIndex(-1);
    m_ui->fontLabel->setBuddy(m_ui->fonts);

    auto *fontRow = new QHBoxLayout;
    fontRow->addWidget(m_ui->fontLabel);
    fontRow->addWidget(m_ui->fonts, 1);
    layout->addLayout(fontRow);
    layout->addStretch(1);
}

QVBoxLayout *OptionsDialog::colorFrame(const QString &name, int labelIndex, int array,
                                       const std::function<Swatch(int)> &swatch) {
    auto *frame = new QFrame;
    frame->setObjectName(name);
    frame->setMinimumSize(twipsToPixels(3015, 1935));
    (array == 1 ? m_ui->frmBackground : m_ui->frmFont) = frame;
    QLabel *label = frameLabel(frame, u"Label%1"_s.arg(labelIndex + 1));
    (array == 1 ? m_ui->tableColourLabel : m_ui->textColourLabel) = label;

    auto *group = new QButtonGroup(frame);
    (array == 1 ? m_ui->tableColours : m_ui->textColours) = group;
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(twipsToPixels(105));
    grid->setVerticalSpacing(0);
    for (int i = 0; i < paletteSize; ++i) {
        auto *button = new QRadioButton(frame);
        button->setObjectName(u"Option%1_%2"_s.arg(array).arg(i));
        button->setMinimumSize(twipsToPixels(855, 255));
        const Swatch colors = swatch(i);
        setColors(button, colors.background, colors.caption);
        group->addButton(button, i);
        grid->addWidget(button, i % 3, i / 3); // three columns of three
    }
    auto *rule = new QFrame(frame);
    rule->setFrameStyle(QFrame::HLine | QFrame::Sunken);

    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(twipsToPixels(120), 0, twipsToPixels(120), twipsToPixels(60));
    layout->setSpacing(twipsToPixels(90));
    layout->addWidget(label);
    layout->addLayout(grid);
    layout->addWidget(rule);
    m_ui->frames->addWidget(frame);
    return layout;
}

void OptionsDialog::buildLanguageFrame() {
    auto *frame = new QFrame;
    frame->setObjectName(u"frmLanguage"_s);
    m_ui->frmLanguage = frame;
    QLabel *&label4 = m_ui->languageLabel;
    QLabel *&label5 = m_ui->restartNotice;
    QLabel *&label6 = m_ui->loadError;

    label4 = frameLabel(frame, u"Label4"_s);
    label6 = new QLabel(frame);
    label6->setObjectName(u"Label6"_s);
    label6->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label6->setMinimumSize(twipsToPixels(975, 255));
    setColors(label6, QColor(), QColor(255, 0, 0));
    label6->hide();

    m_ui->languages = new QListWidget(frame);
    m_ui->languages->setObjectName(u"List1"_s);
    m_ui->languages->setSelectionMode(QAbstractItemView::SingleSelection);
    for (QStringView name : fixedtexts::languageNames)
        m_ui->languages->addItem(name.toString());
    label4->setBuddy(m_ui->languages);
    // As wide as the frame, and high enough for four names whatever the font.
    m_ui->languages->setMinimumWidth(twipsToPixels(2775));
    m_ui->languages->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    constexpr int shownNames = 4;
    m_ui->languages->setFixedHeight(
        qMax(twipsToPixels(840),
             shownNames * m_ui->languages->sizeHintForRow(0) + 2 * m_ui->languages->frameWidth()));

    // The notice says when a new language shows everywhere; a click on it offers to
    // restart now (see eventFilter).
    label5 = new QLabel(frame);
    label5->setObjectName(u"Label5"_s);
    label5->setCursor(Qt::PointingHandCursor);
    label5->installEventFilter(this);
    QFont noticeFont = labelFont(8.25);
    noticeFont.setUnderline(true);
    label5->setFont(noticeFont);
    label5->setAlignment(Qt::AlignCenter);
    label5->setWordWrap(true);
    label5->setMinimumWidth(twipsToPixels(2775));
    setColors(label5, QColor(), QColor(0, 0, 255));

    auto *top = new QHBoxLayout;
    top->addWidget(label4);
    top->addStretch(1);
    top->addWidget(label6);

    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(twipsToPixels(120), twipsToPixels(120), twipsToPixels(120),
                               twipsToPixels(60));
    layout->setSpacing(twipsToPixels(90));
    layout->addLayout(top);
    layout->addWidget(m_ui->languages);
    layout->addWidget(label5);
    layout->addStretch(1);
    frame->setMinimumSize(twipsToPixels(3015, 1935));
    m_ui->frames->addWidget(frame);
}

void OptionsDialog::applyTexts() {
    const StringTable strings = m_context.strings();
    m_ui->tabStrip->setTabText(0, strings.text(key::optionsbackgroundcaption_strip));
    m_ui->tabStrip->setTabText(1, strings.text(key::optionsfontcaption_strip));
    m_ui->tabStrip->setTabText(2, strings.text(key::optionslanguagecaption_strip));
    m_ui->accept->setText(strings.text(key::optionsaccept_frm));
    setWindowTitle(strings.text(key::optioncaption_frm));
    m_ui->tableColourLabel->setText(strings.text(key::optionsbackgroundlabel_frm));
    for (int i = 0; i < paletteSize; ++i) {
        const QString caption = strings.text(colorPalette[size_t(i)].captionKey);
        m_ui->tableColours->button(i)->setText(caption);
        m_ui->textColours->button(i)->setText(caption);
    }
    m_ui->gridLines->setText(strings.text(key::optionsbackgroundgridlines_frm));
    m_ui->textColourLabel->setText(strings.text(key::optionsfontcolorlabel_frm));
    m_ui->fontLabel->setText(strings.text(key::optionsfonttypelabel_frm));
    m_ui->languageLabel->setText(strings.text(key::optionslanguagelabel_frm));
    m_ui->restartNotice->setText(strings.text(key::optionslanguagereset_frm));

    // Both colour arrays carry the same captions; a screen reader tells them apart
    // by the label above each. A list box takes its name from its accessible name
    // only, not from the label bound to it.
    for (int i = 0; i < paletteSize; ++i) {
        m_ui->tableColours->button(i)->setAccessibleDescription(m_ui->tableColourLabel->text());
        m_ui->textColours->button(i)->setAccessibleDescription(m_ui->textColourLabel->text());
    }
    m_ui->languages->setAccessibleName(m_ui->languageLabel->text());
}

void OptionsDialog::chainTabOrder() {
    // The tab strip, then the controls of the page shown, top to bottom, then
    // Accept. Controls of hidden pages are skipped by the focus chain.
    QList<QWidget *> chain{m_ui->tabStrip};
    for (QAbstractButton *button : m_ui->tableColours->buttons())
        chain.append(button);
    chain.append(m_ui->gridLines);
    for (QAbstractButton *button : m_ui->textColours->buttons())
        chain.append(button);
    chain.append({m_ui->fonts, m_ui->languages, m_ui->accept});
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
    // Tab stops once in each set of option buttons, at the chosen one; the arrows
    // then move the choice. Qt keeps the stop on the button last given the focus.
    for (QButtonGroup *group : {m_ui->tableColours, m_ui->textColours}) {
        const QAbstractButton *stop = group->checkedButton();
        if (!stop)
            stop = group->button(0);
        for (QAbstractButton *button : group->buttons())
            button->setFocusPolicy(button == stop ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

void OptionsDialog::showState() {
    const HiddenFields &fields = *m_context.fields;
    // Selecting in code runs the same handlers as a click; with the values the
    // main window holds, nothing visible changes. A value outside the choices
    // selects nothing and changes nothing.
    if (const std::optional<int> index = paletteIndex(fields.tableColourIndex)) {
        m_ui->tableColours->button(*index)->setChecked(true);
        chooseTableColour(*index);
    }
    if (const std::optional<int> index = paletteIndex(fields.textColourIndex)) {
        m_ui->textColours->button(*index)->setChecked(true);
        chooseTextColour(*index);
    }
    // Ticked for a number other than 0, as the start-up reads the stored flag.
    m_ui->gridLines->setChecked(Settings::toNumber(fields.gridLines).value_or(0) != 0);
    m_ui->fonts->setCurrentIndex(m_ui->fonts->findText(m_context.listView->fontName()));
    const QList<QListWidgetItem *> match =
        m_ui->languages->findItems(fields.languageName, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (!match.isEmpty()) {
        m_ui->languages->setCurrentItem(match.first());
        chooseLanguage();
    }
    applyGridlines();
    applyFont();
}

void OptionsDialog::markLoadError() {
    m_ui->loadError->setText(fixedtexts::errorOnLoad.toString());
    m_ui->loadError->show();
    // Heard with the list, where the mark is seen.
    m_ui->languages->setAccessibleDescription(m_ui->loadError->text());
}

void OptionsDialog::clearLoadError() {
    m_ui->loadError->setText(QString());
    m_ui->languages->setAccessibleDescription(QString());
}

void OptionsDialog::showTab(int tab) {
    if (tab >= 0 && tab < m_ui->frames->count())
        m_ui->frames->setCurrentIndex(tab);
}

void OptionsDialog::chooseTableColour(int index) {
    m_context.listView->setBackColor(colorPalette[size_t(index)].background);
    m_context.fields->tableColourIndex = QString::number(index);
}

void OptionsDialog::chooseTextColour(int index) {
    m_context.listView->setForeColor(colorPalette[size_t(index)].text);
    m_context.fields->textColourIndex = QString::number(index);
}

void OptionsDialog::chooseLanguage() {
    const QList<QListWidgetItem *> selected = m_ui->languages->selectedItems();
    if (!selected.isEmpty())
        m_context.fields->languageName = selected.first()->text();
}

void OptionsDialog::applyGridlines() {
    const bool on = m_ui->gridLines->checkState() == Qt::Checked;
    m_context.listView->setGridLines(on);
    m_context.fields->gridLines = on ? u"1"_s : u"0"_s;
}

void OptionsDialog::applyFont() {
    // With no font chosen (the table's font is none of the four) the table keeps its own.
    if (m_ui->fonts->currentIndex() >= 0)
        m_context.listView->setFontName(m_ui->fonts->currentText());
}

void OptionsDialog::keyPressEvent(QKeyEvent *event) {
    // Ctrl+Tab and Ctrl+Page Down turn to the next page, with Shift or Page Up to the
    // one before, wherever the focus is, as in other tabbed dialogs.
    if (event->modifiers() & Qt::ControlModifier) {
        const int step = pageStep(*event);
        if (step != 0) {
            const int count = m_ui->tabStrip->count();
            m_ui->tabStrip->setCurrentIndex((m_ui->tabStrip->currentIndex() + step + count) %
                                            count);
            event->accept();
            return;
        }
    }
    // Neither a default nor a cancel button: Enter and Escape do nothing, except
    // that Enter presses Accept when Accept has the focus, as any focused button.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            if (event->key() != Qt::Key_Escape && focusWidget() == m_ui->accept)
                m_ui->accept->click();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

bool OptionsDialog::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_ui->restartNotice && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
        m_ui->restartNotice->rect().contains(
            static_cast<QMouseEvent *>(event)->position().toPoint())) {
        Q_EMIT restartRequested();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void OptionsDialog::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    centerOnScreen(this);
}

} // namespace velmora
