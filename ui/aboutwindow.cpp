#include "aboutwindow.h"

#include "fonts.h"
#include "gradientstrip.h"
#include "maker.h"
#include "resources.h"
#include "ui/appinfo.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <utility>

namespace kestrix {

namespace {

// A transparent plain-text label at (x, y) that sizes itself to its text in its font.
QLabel* addLabel(QWidget* window, const QString& name, const QString& text, const QFont& font,
                 int x, int y) {
    auto* label = new QLabel(text, window);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->move(x, y);
    label->adjustSize();
    return label;
}

} // namespace

Tabout::Tabout(Maker maker, QWidget* parent)
    : QDialog(parent, Qt::Dialog), maker_(std::move(maker)) {
    setUpFixedWindow(*this, QStringLiteral("about"), QStringLiteral("About Kestrix : CPU"),
                     QSize(281, 162));
}

void Tabout::setVisible(bool visible) {
    if (visible && Label3 == nullptr) {
        buildControls();
    }
    QDialog::setVisible(visible);
}

void Tabout::buildControls() {
    // Created in painting order: each child is drawn over the ones before it, the button last.
    auto* jvShape1 = new GradientStrip(GradientStrip::FillDirection::jgdUp, this);
    jvShape1->setObjectName(QStringLiteral("jvShape1"));
    jvShape1->setGeometry(-24, 128, 313, 25);
    auto* jvShape2 = new GradientStrip(GradientStrip::FillDirection::jgdDown, this);
    jvShape2->setObjectName(QStringLiteral("jvShape2"));
    jvShape2->setGeometry(-24, 8, 313, 25);

    addLabel(this, QStringLiteral("Label1"), QStringLiteral("Kestrix"), blackFont(27), 48, 40);

    // The icon at its own size in the area's top-left corner, never stretched.
    auto* Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(8, 56, 33, 33);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setPixmap(QPixmap::fromImage(resourceImage(QStringLiteral("icon.xpm"))));

    addLabel(this, QStringLiteral("Label2"), QStringLiteral("CPU"), blackFont(48), 48, 56);

    // The notice is a link by its click alone: the arrow pointer and the plain look stay.
    Label3 =
        addLabel(this, QStringLiteral("Label3"), makerNoticeText(maker_), windowFont(), 176, 96);
    Label3->setWordWrap(true);
    Label3->resize(98, Label3->heightForWidth(98));
    Label3->installEventFilter(this);
    // The licence goes with the notice of its holder, without a line of its own in the layout.
    Label3->setToolTip(licenceNote());
    Label3->setAccessibleDescription(licenceNote());

    auto* Button1 = new QPushButton(QStringLiteral("&OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(168, 132, 105, 17);
    Button1->setDefault(true);
    Button1->setFocus();
    connect(Button1, &QPushButton::clicked, this, &Tabout::Button1Click);
}

void Tabout::showAbout() {
    placement_.place(*this);
    exec();
}

void Tabout::Button1Click() {
    accept();
}

void Tabout::Label3Click() {
    // Without a browser nothing opens, and nothing is reported; without a site, nothing is asked.
    if (!maker_.site.isEmpty()) {
        QDesktopServices::openUrl(maker_.site);
    }
}

bool Tabout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label3 && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            Label3->rect().contains(mouse->position().toPoint())) {
            Label3Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tabout::keyPressEvent(QKeyEvent* event) {
    // No button is the cancel button: Escape leaves the window open. The close box still closes
    // it, through the dialog's close event.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace kestrix
