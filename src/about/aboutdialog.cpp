/*
 * Builds the modal box that shows the program's title, version, description and rights notice, and
 * starts the system information tool from a button. The constructor does nearly all the work: it
 * creates the widgets, nests them in layouts, then fills in the translated texts and connects the
 * buttons. The registry, shell and lookup arrive as one bundle of services, so a caller can pass
 * its own instead of the system's. They wait unused until the button is clicked.
 */
#include "aboutdialog.h"

#include "platform/dialoggeometry.h"
#include "programicon.h"
#include "settings/fixedtexts.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace velmora {

namespace {

constexpr int pictureSize = twipsToPixels(855);

// The size is a lower bound, so a longer translated text widens the label instead of being cut
// off. The parent owns the label.
QLabel *borderedLabel(QWidget *parent, const QString &name, QSize minimum) {
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setMinimumSize(minimum);
    return label;
}

QPlainTextEdit *readOnlyText(QWidget *parent, const QString &name, QSize minimum) {
    auto *box = new QPlainTextEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box->setMinimumSize(minimum);
    // With the minimum height already set, this pins the height, while the width may still grow
    // with the layout. Longer text scrolls.
    box->setMaximumHeight(minimum.height());
    return box;
}

QPushButton *button(QWidget *parent, const QString &name, QSize minimum) {
    auto *b = new QPushButton(parent);
    b->setObjectName(name);
    b->setMinimumSize(minimum);
    return b;
}

} // namespace

// The registry and shell are function statics, made at the first call and shared by every later
// one, so the returned pointers stay valid after the call.
SysInfoServices SysInfoServices::system() {
    static const SystemRegistry registry;
    static SystemShell shell;
    return {&registry, &shell, sysinfo::nativeLookup()};
}

AboutDialog::AboutDialog(const StringTable &strings, Prompts &prompts, QWidget *parent)
    : AboutDialog(strings, prompts, SysInfoServices::system(), parent) {}

// The strings are read during construction alone, so a later language change does not reach an
// open dialog. The prompts and the objects the services point to are used at a click and must
// outlive the dialog.
AboutDialog::AboutDialog(const StringTable &strings, Prompts &prompts,
                         const SysInfoServices &services, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_prompts(prompts), m_services(services) {
    setObjectName(u"about"_s);
    setModal(true);

    auto *image = new QLabel(this);
    image->setObjectName(u"Image1"_s);
    image->setFixedSize(pictureSize, pictureSize);
    image->setPixmap(programPixmap(pictureSize));
    image->setScaledContents(true);

    auto *title = borderedLabel(this, u"lblTitle"_s, twipsToPixels(3885, 480));
    QFont titleFont(u"MS Sans Serif"_s);
    titleFont.setPointSize(12);
    title->setFont(titleFont);
    // Fixes the title's text to black, whatever text colour the desktop theme sets.
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, Qt::black);
    title->setPalette(titlePalette);
    title->setText(fixedtexts::programTitle.toString());

    auto *version = borderedLabel(this, u"lblVersion"_s, twipsToPixels(3885, 345));
    auto *description = readOnlyText(this, u"Text1"_s, twipsToPixels(3855, 1095));
    auto *rights = readOnlyText(this, u"Text2"_s, twipsToPixels(4095, 1095));
    rights->setPlainText(fixedtexts::aboutRightsNotice.toString());

    // An etched separator: a grey line over a white one.
    auto *separator = new QFrame(this);
    separator->setObjectName(u"Line1"_s);
    separator->setFrameStyle(QFrame::HLine | QFrame::Sunken);

    auto *ok = button(this, u"cmdOK"_s, twipsToPixels(1500, 465));
    auto *sysInfo = button(this, u"cmdSysInfo"_s, twipsToPixels(1485, 465));
    ok->setDefault(true);
    ok->setAutoDefault(true);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(twipsToPixels(60));
    texts->addWidget(title);
    texts->addWidget(version);
    texts->addWidget(description);
    auto *top = new QHBoxLayout;
    top->setSpacing(twipsToPixels(75));
    top->addWidget(image, 0, Qt::AlignTop);
    top->addLayout(texts, 1);

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(twipsToPixels(135));
    buttons->addWidget(ok);
    buttons->addWidget(sysInfo);
    // Takes up the spare height below the buttons, which keeps them together at the top beside the
    // notice.
    buttons->addStretch(1);
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(twipsToPixels(105));
    bottom->addWidget(rights, 1);
    bottom->addLayout(buttons);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(twipsToPixels(120), twipsToPixels(240), twipsToPixels(120),
                             twipsToPixels(120));
    root->setSpacing(twipsToPixels(90));
    root->addLayout(top);
    root->addWidget(separator);
    root->addLayout(bottom);
    // The window follows the layout's size hint and the user cannot resize it, so texts set after
    // this line still count towards its size.
    root->setSizeConstraint(QLayout::SetFixedSize);

    // The load handler: the five texts, in this order.
    setWindowTitle(strings.text(key::aboutcaption_frm));
    version->setText(strings.text(key::aboutversion_frm));
    description->setPlainText(strings.text(key::aboutinfo_frm));
    ok->setText(strings.text(key::aboutok_frm));
    sysInfo->setText(strings.text(key::aboutsysinfo_frm));

    // The two text boxes have no caption; screen readers hear the dialog's title
    // for the description and the notice's first line for the notice.
    description->setAccessibleName(windowTitle());
    // A translated title gets the width to show whole in the title bar.
    root->addStrut(titleBarWidth(this));
    rights->setAccessibleName(fixedtexts::aboutRightsNotice.toString().section(u'\n', 0, 0));

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(sysInfo, &QPushButton::clicked, this, &AboutDialog::showSystemInformation);
    // The description box was created earlier and comes first in the tab order, so OK is given the
    // focus explicitly.
    ok->setFocus(Qt::OtherFocusReason);
}

void AboutDialog::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // QDialog's own handler may position the window relative to its parent, so centring has to
    // come after it.
    centerOnScreen(this);
}

void AboutDialog::showSystemInformation() {
    // Without a registry or a shell the click does nothing, and no message is shown.
    if (!m_services.registry || !m_services.shell)
        return;
    startSystemInformation(*m_services.registry, *m_services.shell, m_prompts, m_services.lookup);
}

} // namespace velmora
