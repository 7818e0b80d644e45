// The Help menu's windows: the machine code reference and the About window with its strips and
// the link to the maker's web site.
#include "makersettings.h"
#include "modalscript.h"
#include "ui/aboutwindow.h"
#include "ui/mainwindow.h"
#include "ui/maker.h"
#include "ui/program.h"
#include "ui/refwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <cstdlib>

using kestrix::Program;
using kestrix::Tabout;
using kestrix::Tref;
using kestrix::test::ModalScript;

namespace {

// Takes the addresses that the program asks the desktop to open, in place of the browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // The default schemes cover both a web site and a manual opened from a local file.
    explicit UrlCatcher(const QStringList& schemes = {QStringLiteral("http"),
                                                      QStringLiteral("https"),
                                                      QStringLiteral("file")})
        : schemes_(schemes) {
        for (const QString& scheme : schemes_) {
            // QDesktopServices calls the slot by its name, so open() must stay a slot with that
            // name and a QUrl parameter.
            QDesktopServices::setUrlHandler(scheme, this, "open");
        }
    }
    ~UrlCatcher() override {
        // The handlers hold for the whole process. Taking them back lets later tests reach the
        // desktop's own handling again.
        for (const QString& scheme : schemes_) {
            QDesktopServices::unsetUrlHandler(scheme);
        }
    }
    // In the order of the requests, repeats included, so a test can tell one request from two.
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }

private:
    QStringList schemes_;
};

// The maker's web site that this build names, if any.
QUrl makerSite() {
    // An empty setting gives an empty QUrl, which the manual test reads as "no site".
    return QUrl(QString::fromUtf8(KESTRIX_MAKER_URL));
}

// The window's labels from top to bottom, left to right within a line.
QList<QLabel*> labelsInReadingOrder(const QWidget& window) {
    QList<QLabel*> labels = window.findChildren<QLabel*>();
    std::sort(labels.begin(), labels.end(), [](const QLabel* a, const QLabel* b) {
        // Pairs compare y first and x only when the y are equal: (8, 32) comes before (88, 32),
        // and that before (8, 56).
        return std::pair{a->y(), a->x()} < std::pair{b->y(), b->x()};
    });
    return labels;
}

// The position must match exactly, and the result is null when no label starts there. The caller
// has to check for that before using it.
QLabel* labelAt(const QWidget& window, QPoint topLeft) {
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (label->pos() == topLeft) {
            return label;
        }
    }
    return nullptr;
}

// Centred on the screen, give or take the rounding of an odd difference in size.
bool isCentredOnScreen(const QRect& geometry, const QWidget& window) {
    // Measured against the available area, which leaves out panels and task bars, and not against
    // the full screen.
    const QPoint offset = geometry.center() - window.screen()->availableGeometry().center();
    return std::abs(offset.x()) <= 1 && std::abs(offset.y()) <= 1;
}

// The window manager's close box: a close request to the native window.
void pressCloseBox(QWidget* window) {
    // Sent to the native window and not through QWidget::close(), so it takes the path of a real
    // close request. windowHandle() is null until the native window exists, so the window must
    // have been shown.
    QCloseEvent close;
    QCoreApplication::sendEvent(window->windowHandle(), &close);
}

// Whether the file is the program's manual page.
bool isTheManual(const QString& path) {
    QFile file(path);
    // The page is known by its title, so the test need not know its folder. A file that cannot be
    // opened gives false without being read.
    return file.open(QIODevice::ReadOnly) &&
           file.readAll().contains("<title>Kestrix : CPU - Manual</title>");
}

bool isDark(QRgb pixel) {
    // qGray() runs from 0 for black to 255 for white, so the paler edge pixels of smoothed letters
    // do not count as ink.
    return qGray(pixel) < 48;
}

} // namespace

// The first tests build Tref or Tabout alone, and those from f1ShowsOneReferenceWindowInFront() on
// build a whole Program. Each test keeps its windows as local objects, so they are gone when it
// returns, even after a failure, and no init() or cleanup() is needed. Tests of the modal About
// window queue their steps in a ModalScript first, because showAbout() returns only when the
// window has closed.
class TestHelpWindows : public QObject {
    Q_OBJECT

private slots:
    void windowSettings_data();
    void windowSettings();

    void referenceRows_data();
    void referenceRows();
    void referenceRowsInSheetOrder();
    void referenceShownOnceAndBroughtToFront();
    void referenceReappearsWhereLeft();

    void aboutControls();
    void aboutStripsShadeTowardsTheEdges_data();
    void aboutStripsShadeTowardsTheEdges();
    void aboutOverlappingWordsBothShow();
    void aboutEnterClosesEscapeDoesNot();
    void aboutCloseBoxClosesAndPositionIsKept();
    void aboutNoticeShowsAndOpensTheMakersSite_data();
    void aboutNoticeShowsAndOpensTheMakersSite();
    void manualUrl_data();
    void manualUrl();

    void f1ShowsOneReferenceWindowInFront();
    void referenceWindowDoesNotKeepTheApplicationOpen();
    void aboutCommandIsModal();
    void manualCommandOpensTheManualPage();
};

void TestHelpWindows::windowSettings_data() {
    // The kind chooses the window and is also the object name it must have.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QSize>("clientSize");
    QTest::newRow("reference") << "ref"
                               << "Machine Code Reference" << QSize(384, 443);
    QTest::newRow("about") << "about"
                           << "About Kestrix : CPU" << QSize(281, 162);
}

void TestHelpWindows::windowSettings() {
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(QSize, clientSize);
    Tref ref;
    Tabout about;
    // Both windows are made for each row and one is picked. The cast gives the two branches a
    // common type, so the result refers to the window itself.
    QWidget& window = kind == QLatin1String("ref") ? static_cast<QWidget&>(ref) : about;

    QCOMPARE(window.objectName(), kind);
    QCOMPARE(window.windowTitle(), title);
    QCOMPARE(window.size(), clientSize);
    // Minimum and maximum equal to the size itself mean that the user cannot resize the window.
    QCOMPARE(window.minimumSize(), clientSize);
    QCOMPARE(window.maximumSize(), clientSize);
    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
    // QFontInfo tells the font really in use, where QFont would only tell the one asked for.
    QCOMPARE(QFontInfo(window.font()).pixelSize(), 11);
    // The background is the button face: the bottom-right corner is free of controls in both.
    const QImage image = window.grab().toImage();
    // In the About window, 281 by 162, this is the pixel at 279,160, one in from the corner on
    // both axes.
    QCOMPARE(image.pixelColor(clientSize.width() - 2, clientSize.height() - 2),
             window.palette().color(QPalette::Button));
    // With this attribute off, the window does not count when Qt decides whether the last window
    // has closed.
    QVERIFY(!window.testAttribute(Qt::WA_QuitOnClose));
}

void TestHelpWindows::referenceRows_data() {
    QTest::addColumn<int>("y");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("meaning");
    // The meanings do not share one left edge but start at 86, 87 or 88, so each row gives its
    // own.
    QTest::addColumn<int>("meaningX");
    QTest::addColumn<int>("wrapWidth"); // 0: one line
    // The only row on a single line. The others give the exact width at which their text wraps.
    QTest::newRow("load") << 32 << "0000xxxx"
                          << "Load ACCU1 with contents of MS location with address xxxx." << 88
                          << 0;
    QTest::newRow("store") << 56 << "0010xxxx"
                           << "Store contents of ACCU1 in MS location with address xxxx." << 87
                           << 277;
    QTest::newRow("add") << 80 << "0001xxxx"
                         << "Load ACCU2 with contents of MS location with address xxxx, and add "
                            "it to contents of ACCU1."
                         << 88 << 287;
    QTest::newRow("subtract") << 120 << "0011xxxx"
                              << "Load ACCU2 with contents of MS location with address xxxx, and "
                                 "subtract it from contents of ACCU1."
                              << 88 << 287;
    QTest::newRow("multiply") << 160 << "0100xxxx"
                              << "Load ACCU2 with contents of MS location with address xxxx, and "
                                 "multiply the contents of ACCU1 by the contents of ACCU2."
                              << 88 << 287;
    QTest::newRow("divide") << 208 << "0101xxxx"
                            << "Load ACCU2 with contents of MS location with address xxxx, and "
                               "divide the contents of ACCU1 by the contents of ACCU2."
                            << 88 << 287;
    QTest::newRow("jump") << 256 << "1001xxxx"
                          << "Jump unconditionally to MS location with address xxxx, and "
                             "continue processing from there."
                          << 88 << 289;
    QTest::newRow("jump if zero")
        << 288 << "1010xxxx"
        << "Jump to MS location with address xxxx if contents of ACCU1 equal 0." << 87 << 290;
    QTest::newRow("jump if positive")
        << 320 << "1011xxxx"
        << "Jump to MS location with address xxxx if contents of ACCU1 are greater than 0." << 86
        << 286;
    QTest::newRow("jump if full")
        << 352 << "1100xxxx"
        << "Jump to MS location with address xxxx if contents of ACCU1 equal 255." << 86 << 286;
    QTest::newRow("stop") << 384 << "1111xxxx"
                          << "Stop processing (end of program). Without this command the CPU "
                             "will execute all commands (or data) until it reaches the end of "
                             "MS, or the CPU will crash if you have looped your code."
                          << 88 << 288;
}

void TestHelpWindows::referenceRows() {
    QFETCH(int, y);
    QFETCH(QString, code);
    QFETCH(QString, meaning);
    QFETCH(int, meaningX);
    QFETCH(int, wrapWidth);
    Tref ref;
    ref.show();

    // Both labels are looked up by position, so a label moved by one pixel fails as missing before
    // its text is compared.
    const QLabel* codeLabel = labelAt(ref, {8, y});
    QVERIFY(codeLabel != nullptr);
    QCOMPARE(codeLabel->text(), code);
    const QLabel* meaningLabel = labelAt(ref, {meaningX, y});
    QVERIFY(meaningLabel != nullptr);
    QCOMPARE(meaningLabel->text(), meaning);
    QCOMPARE(meaningLabel->wordWrap(), wrapWidth > 0);
    if (wrapWidth > 0) {
        QCOMPARE(meaningLabel->width(), wrapWidth);
    }
    // The whole text shows: the label is tall enough for it when wrapped, wide enough when on
    // one line, and its ink lies inside the window.
    if (wrapWidth > 0) {
        // heightForWidth() gives the height that the wrapped text needs at this width. A lower
        // label would cut off its last line.
        QVERIFY(meaningLabel->height() >= meaningLabel->heightForWidth(wrapWidth));
    } else {
        QVERIFY(meaningLabel->width() >= meaningLabel->sizeHint().width());
    }
    const QRect ink = QFontMetrics(meaningLabel->font()).tightBoundingRect(meaning);
    // The ink is measured as if the text were on one line, so for a wrapped label it can be wider
    // than the label, and the smaller value counts. The store row ends at 87 + 277 = 364 at most,
    // inside the width of 384.
    QVERIFY(meaningLabel->x() + std::min(ink.right(), meaningLabel->width()) < ref.width());
    QVERIFY(meaningLabel->geometry().bottom() < ref.height());
}

void TestHelpWindows::referenceRowsInSheetOrder() {
    Tref ref;
    ref.show();
    QStringList codes;
    QStringList headings;
    const QList<QLabel*> labels = labelsInReadingOrder(ref);
    for (const QLabel* label : labels) {
        // The heading row is tested first, so a heading that starts at x 8 is not taken for a
        // code.
        if (label->y() == 8) {
            headings << label->text();
        } else if (label->x() == 8) {
            codes << label->text();
        }
    }
    QCOMPARE(headings, (QStringList{"Command", "Meaning"}));
    // The order is that of the sheet and not of the numbers: 0010xxxx stands before 0001xxxx.
    QCOMPARE(codes,
             (QStringList{"0000xxxx", "0010xxxx", "0001xxxx", "0011xxxx", "0100xxxx", "0101xxxx",
                          "1001xxxx", "1010xxxx", "1011xxxx", "1100xxxx", "1111xxxx"}));
    // The headings are in the heavy face, the rows in the window font.
    for (const QLabel* label : labels) {
        const int weight = QFontInfo(label->font()).weight();
        // Compares two truth values, so it fails for a light heading as well as for a heavy row.
        QCOMPARE(weight > QFont::Normal, label->y() == 8);
    }
    // A wrapped meaning ends before the next row begins, so no two rows run into each other.
    for (qsizetype i = 0; i + 1 < labels.size(); ++i) {
        const QLabel* label = labels.at(i);
        // Skips the labels on the same line. From the code at y 32 the search passes its meaning,
        // also at y 32, and stops at the row at y 56. The last row finds nothing and is not
        // checked.
        auto next = std::find_if(labels.begin() + i + 1, labels.end(),
                                 [label](const QLabel* l) { return l->y() > label->y(); });
        if (next != labels.end()) {
            QVERIFY2(
                label->geometry().bottom() < (*next)->y(),
                qPrintable(
                    QStringLiteral("%1 %2").arg(label->text()).arg(label->geometry().bottom())));
        }
    }
}

void TestHelpWindows::referenceShownOnceAndBroughtToFront() {
    Tref ref;
    // A second window that takes the activation away, so that the next showReference() has
    // something to win it back from.
    QWidget other;
    other.resize(200, 100);

    ref.showReference();
    // The window system grants activation later, through the event loop, so it is waited for and
    // not read at once.
    QVERIFY(QTest::qWaitForWindowActive(&ref));
    QVERIFY(isCentredOnScreen(ref.geometry(), ref));
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));

    // The window is already visible here, so showing it is not enough: the call must also activate
    // it.
    ref.showReference();
    QVERIFY(QTest::qWaitForWindowActive(&ref));
    QCOMPARE(QApplication::activeWindow(), &ref);
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    // topLevelWidgets() lists hidden windows too, so a second reference window would be counted
    // even if it did not show.
    QCOMPARE(std::count_if(windows.begin(), windows.end(),
                           [](const QWidget* w) { return qobject_cast<const Tref*>(w); }),
             1);
}

void TestHelpWindows::referenceReappearsWhereLeft() {
    Tref ref;
    ref.showReference();
    QVERIFY(QTest::qWaitForWindowExposed(&ref));
    const QPoint moved = ref.pos() + QPoint(-37, 23);
    ref.move(moved); // as the user drags it
    // The window system may carry out the move a little later, so the position is polled until it
    // matches.
    QTRY_COMPARE(ref.pos(), moved);

    pressCloseBox(&ref);
    QVERIFY(!ref.isVisible()); // hidden, not destroyed

    ref.showReference();
    QVERIFY(QTest::qWaitForWindowExposed(&ref));
    // Only the first showing centres the window. Centring again here would lose the user's place.
    QCOMPARE(ref.pos(), moved);
}

void TestHelpWindows::aboutControls() {
    Tabout about;
    about.show();
    // The sizes are those of the font in use, in pixels.
    struct Expected {
        const char* name;
        QPoint pos;
        const char* text;
        int pixelSize;
    };
    for (const Expected& e :
         {Expected{"Label1", {48, 40}, "Kestrix", 27}, Expected{"Label2", {48, 56}, "CPU", 48}}) {
        const auto* label = about.findChild<QLabel*>(QString::fromLatin1(e.name));
        QVERIFY2(label != nullptr, e.name);
        QCOMPARE(label->pos(), e.pos);
        QCOMPARE(label->text(), QString::fromLatin1(e.text));
        QCOMPARE(QFontInfo(label->font()).pixelSize(), e.pixelSize);
        QVERIFY(QFontInfo(label->font()).weight() > QFont::Normal);
    }

    const auto* notice = about.findChild<QLabel*>(QStringLiteral("Label3"));
    QVERIFY(notice != nullptr);
    // Only the beginning is compared, because the address of a web site may follow on a second
    // line.
    QVERIFY(notice->text().startsWith(QString::fromUtf8(KESTRIX_MAKER_NOTICE)));
    QCOMPARE(notice->pos(), QPoint(176, 96));
    QCOMPARE(notice->width(), 98);
    QVERIFY(notice->wordWrap());
    // The notice must not look like a link: it keeps the arrow cursor and has no underline.
    QCOMPARE(notice->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(!notice->font().underline());
    // Plain text, so that any markup characters in a maker's name show as typed.
    QCOMPARE(notice->textFormat(), Qt::PlainText);
    QCOMPARE(QFontInfo(notice->font()).pixelSize(), 11);
    // The licence is told by the notice of its holder, in its tooltip and to screen readers.
    const QString licence = QStringLiteral("Kestrix : CPU is free software under the MIT licence.");
    QCOMPARE(notice->toolTip(), licence);
    QCOMPARE(notice->accessibleDescription(), licence);

    const auto* image = about.findChild<QLabel*>(QStringLiteral("Image1"));
    QVERIFY(image != nullptr);
    QCOMPARE(image->geometry(), QRect(8, 56, 33, 33));
    QCOMPARE(image->pixmap().size(), QSize(32, 32));
    // The picture is one pixel smaller than its label each way. Scaling it to fill the label would
    // blur it.
    QVERIFY(!image->hasScaledContents());

    const auto* ok = about.findChild<QPushButton*>(QStringLiteral("Button1"));
    QVERIFY(ok != nullptr);
    QCOMPARE(ok->text(), QStringLiteral("&OK"));
    // The button covers rows 132 to 148, which lie within the lower strip's rows 128 to 152.
    QCOMPARE(ok->geometry(), QRect(168, 132, 105, 17));
    QVERIFY(ok->isDefault());
    // The button is drawn over everything else.
    QCOMPARE(about.children().last(), ok);
}

void TestHelpWindows::aboutStripsShadeTowardsTheEdges_data() {
    // The columns keep clear of the icon, at x 8 to 40, and of the button, at x 168 to 272, so
    // that only the strips and the window's face are read. 280 is the last column of a window 281
    // wide.
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("scale"); // device pixels per pixel
    QTest::newRow("left edge") << 0 << 1;
    QTest::newRow("beside the icon") << 4 << 1;
    QTest::newRow("right edge") << 280 << 1;
    QTest::newRow("beside the icon at twice the scale") << 4 << 2;
}

void TestHelpWindows::aboutStripsShadeTowardsTheEdges() {
    QFETCH(int, x);
    QFETCH(int, scale);
    Tabout about;
    about.show();
    // At scale 2 the image has 562 by 324 device pixels for the same window, so the finer drawing
    // is tested without needing a screen of that ratio.
    QImage image(about.size() * scale, QImage::Format_ARGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    about.render(&image);
    const int column = x * scale;
    // Both ends are included, in device pixels. At scale 2, x 4 is read in column 8.
    const auto shades = [&image, column](int top, int bottom) {
        QList<int> rows;
        for (int y = top; y <= bottom; ++y) {
            rows << qGray(image.pixel(column, y));
        }
        return rows;
    };
    // Each strip runs from pure black to pure white, or back, over all its rows of device pixels,
    // a step at each row: the upper strip (rows 8 to 32) black at its top, the lower strip (rows
    // 128 to 152) black at its bottom.
    const QList<int> upper = shades(8 * scale, 33 * scale - 1);
    QList<int> lower = shades(128 * scale, 153 * scale - 1);
    // Turned round so that both strips run from black to white and the same checks fit both.
    std::reverse(lower.begin(), lower.end());
    for (const QList<int>& strip : {upper, lower}) {
        QCOMPARE(strip.constFirst(), 0);
        QCOMPARE(strip.constLast(), 255);
        QVERIFY(std::is_sorted(strip.begin(), strip.end()));
        // Together with the sorting above, no two equal neighbours means that the shade rises at
        // every single row.
        QCOMPARE(std::adjacent_find(strip.begin(), strip.end()), strip.end());
        // The middle must lie near half grey, which a ramp bent to one side would miss. With 25
        // rows, row 12 may differ from 128 by 10 at most, and with 50 rows, row 25 by 5.
        QVERIFY(std::abs(strip.at(strip.size() / 2) - 128) <= 255 / strip.size());
    }
    // No outline, and nothing outside the strips.
    const QColor face = about.palette().color(QPalette::Button);
    // The row just above the upper strip, 7 at scale 1 and 15 at scale 2. The next check takes the
    // row just below the lower strip, 153 or 306.
    QCOMPARE(image.pixelColor(column, 8 * scale - 1), face);
    QCOMPARE(image.pixelColor(column, 153 * scale), face);
}

void TestHelpWindows::aboutOverlappingWordsBothShow() {
    Tabout about;
    about.show();
    auto* cpu = about.findChild<QLabel*>(QStringLiteral("Label2"));
    const auto* word = about.findChild<QLabel*>(QStringLiteral("Label1"));
    QVERIFY(cpu != nullptr && word != nullptr);
    const QRect overlap = cpu->geometry() & word->geometry();
    // Without an overlap the loop below would have nothing to compare.
    QVERIFY(!overlap.isEmpty());

    // Hiding "CPU" for the first picture shows which pixels the product word inks by itself.
    cpu->hide();
    const QImage wordAlone = about.grab().toImage();
    cpu->show();
    const QImage both = about.grab().toImage();
    // "CPU" lies over the product word without hiding any of its ink.
    int inked = 0;
    for (int y = overlap.top(); y <= overlap.bottom(); ++y) {
        for (int x = overlap.left(); x <= overlap.right(); ++x) {
            // Only the word's own ink is compared. Pixels that are light in the first picture may
            // well be dark in the second, from the letters of "CPU".
            if (isDark(wordAlone.pixel(x, y))) {
                ++inked;
                QVERIFY2(isDark(both.pixel(x, y)),
                         qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
        }
    }
    // Guards against an overlap that holds no ink, in which case nothing would have been compared.
    QVERIFY(inked > 0);
}

void TestHelpWindows::aboutEnterClosesEscapeDoesNot() {
    Tabout about;
    // The step runs inside showAbout() and only notes what it sees. A QVERIFY there would return
    // from the lambda alone, perhaps leaving the window open, so the checks come after the window
    // has closed.
    bool openAfterEscape = false;
    bool openAfterTab = false;
    QString focusAfterTab;
    QRect firstGeometry;
    ModalScript script;
    script.then([&](QWidget* modal) {
        // Taken while the window is open, since its place on the screen is what the test is about.
        firstGeometry = modal->geometry();
        QTest::keyClick(modal->focusWidget(), Qt::Key_Escape);
        // Still visible and still the active modal window: Escape has neither closed it nor ended
        // its modal state.
        openAfterEscape = modal->isVisible() && QApplication::activeModalWidget() == modal;
        // The button is the only stop of the focus.
        QTest::keyClick(modal->focusWidget(), Qt::Key_Tab);
        openAfterTab = modal->isVisible();
        focusAfterTab = modal->focusWidget() ? modal->focusWidget()->objectName() : QString();
        // This ends the modal loop and lets showAbout() return.
        QTest::keyClick(modal->focusWidget(), Qt::Key_Return);
    });
    about.showAbout();

    QCOMPARE(script.seen().size(), 1);
    QCOMPARE(script.seen().first().title, QStringLiteral("About Kestrix : CPU"));
    QVERIFY(isCentredOnScreen(firstGeometry, about));
    QVERIFY(openAfterEscape);
    QVERIFY(openAfterTab);
    QCOMPARE(focusAfterTab, QStringLiteral("Button1"));
    QVERIFY(!about.isVisible());
}

void TestHelpWindows::aboutCloseBoxClosesAndPositionIsKept() {
    Tabout about;
    QPoint moved;
    {
        ModalScript script;
        script.then([&](QWidget* modal) {
            moved = modal->pos() + QPoint(31, -17);
            modal->move(moved); // as the user drags it
            pressCloseBox(modal);
        });
        about.showAbout();
        // Nothing pending means that the step did run, so "moved" holds a real position.
        QCOMPARE(script.pending(), 0);
        QVERIFY(!about.isVisible());
    }
    QPoint reopenedAt;
    ModalScript script; // a fresh script: the window that it answered before is shown again
    script.then([&](QWidget* modal) {
        reopenedAt = modal->pos();
        QTest::keyClick(modal, Qt::Key_O, Qt::AltModifier); // the access key of "&OK"
    });
    about.showAbout();
    QCOMPARE(script.pending(), 0);
    // The second showing keeps the place the window was dragged to and does not centre it again.
    QCOMPARE(reopenedAt, moved);
    QVERIFY(!about.isVisible());
}

void TestHelpWindows::aboutNoticeShowsAndOpensTheMakersSite_data() {
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QUrl>("site");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a maker with a web site")
        << "Ada's School" << QUrl(QStringLiteral("https://example.org/cpu"))
        << "Ada's School\nexample.org/cpu";
    QTest::newRow("no web site: the name alone, and a click opens nothing")
        << "Kestrix : CPU contributors" << QUrl() << "Kestrix : CPU contributors";
}

void TestHelpWindows::aboutNoticeShowsAndOpensTheMakersSite() {
    QFETCH(QString, notice);
    QFETCH(QUrl, site);
    QFETCH(QString, shown);
    // Must be in place before the click, which would otherwise start the real browser.
    UrlCatcher catcher;
    // The maker is given here, so the test does not depend on the one that the build names.
    Tabout about({notice, site});
    QString text;
    int noticeBottom = 0;
    int buttonTop = 0;
    QList<QUrl> openedByClick;
    bool openAfterClick = false;
    ModalScript script;
    script.then([&](QWidget* modal) {
        auto* label = modal->findChild<QLabel*>(QStringLiteral("Label3"));
        auto* button = modal->findChild<QPushButton*>(QStringLiteral("Button1"));
        // If either control is missing, the step still goes on to the key press that closes the
        // window. The text then stays empty and the comparison after showAbout() fails.
        if (label != nullptr && button != nullptr) {
            text = label->text();
            noticeBottom = label->geometry().bottom();
            buttonTop = button->y();
            QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
        }
        // Copied right after the click and before the key press, so that only the click can have
        // caused the request.
        openedByClick = catcher.opened;
        openAfterClick = modal->isVisible() && QApplication::activeModalWidget() == modal;
        // The Enter key of the number pad, where aboutEnterClosesEscapeDoesNot() uses Return.
        QTest::keyClick(modal->focusWidget(), Qt::Key_Enter);
    });
    about.showAbout();

    QCOMPARE(text, shown);
    QVERIFY(noticeBottom < buttonTop); // both lines show above the OK button
    // Exactly one request with a site, and none without.
    QCOMPARE(openedByClick, site.isEmpty() ? QList<QUrl>{} : QList<QUrl>{site});
    QVERIFY(openAfterClick);
    QVERIFY(!about.isVisible());
}

void TestHelpWindows::manualUrl_data() {
    QTest::addColumn<QUrl>("site");
    QTest::addColumn<bool>("installed");   // a manual installed beside the program
    QTest::addColumn<QString>("expected"); // "<installed>" and "<source>" stand for the copies
    // The site goes first even when a manual is installed, and the page's name is added to its
    // path.
    QTest::newRow("the maker's site, installed or not")
        << QUrl(QStringLiteral("https://example.org/cpu")) << true
        << "https://example.org/cpu/kestrixh.html";
    // With no site, the copy beside the program is used if it is there, else the one in the source
    // tree.
    QTest::newRow("no site: the installed copy") << QUrl() << true << "<installed>";
    QTest::newRow("no site, run from the build tree: the source's copy")
        << QUrl() << false << "<source>";
}

void TestHelpWindows::manualUrl() {
    QFETCH(QUrl, site);
    QFETCH(bool, installed);
    QFETCH(QString, expected);
    // A prefix laid out as the installation lays it out: bin/ and share/doc/kestrix-cpu/.
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    // The folder of the program, not the program file. The manual is found from it by going up one
    // level and down into share.
    const QString program = prefix.filePath(QStringLiteral("bin"));
    const QString manual = prefix.filePath(QStringLiteral("share/doc/kestrix-cpu/kestrixh.html"));
    QVERIFY(QDir().mkpath(program));
    if (installed) {
        // Makes the manual's folder and the ones above it, as opening the file for writing would
        // not create them.
        QVERIFY(QDir().mkpath(QFileInfo(manual).path()));
        QFile file(manual);
        // Opening for writing creates the file. It stays empty, since only its address is
        // compared.
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QUrl url = kestrix::manualUrl({QStringLiteral("Ada's School"), site}, program);
    // The table cannot hold this path, because each row gets a new temporary folder, so a marker
    // stands for it.
    if (expected == QLatin1String("<installed>")) {
        QCOMPARE(url, QUrl::fromLocalFile(manual));
    } else if (expected == QLatin1String("<source>")) {
        QVERIFY(url.isLocalFile());
        // The source's copy is recognised by its content, not by its path.
        QVERIFY2(isTheManual(url.toLocalFile()), qPrintable(url.toString()));
    } else {
        QCOMPARE(url, QUrl(expected));
    }
}

// The Help commands on the real main window.

void TestHelpWindows::f1ShowsOneReferenceWindowInFront() {
    Program program;
    program.show();
    QWidget& main = program.mainWindow();
    Tref& ref = program.referenceWindow();
    // The key below goes to the focus widget, which exists only once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QVERIFY(!ref.isVisible());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QVERIFY(QTest::qWaitForWindowActive(&ref));
    // Beside the main window where the screen has room for it (test_placement), else in a
    // corner of the screen.
    const QRect frame = ref.frameGeometry();
    const QRect area = ref.screen()->availableGeometry();
    // Either the two frames do not meet at all, or the reference window touches one side edge and
    // also the top or bottom edge of the available area, which puts it in a corner.
    QVERIFY(!frame.intersects(main.frameGeometry()) ||
            ((frame.left() == area.left() || frame.right() == area.right()) &&
             (frame.top() == area.top() || frame.bottom() == area.bottom())));

    // Back in the main window, F1 brings the same window to the front again.
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QVERIFY(QTest::qWaitForWindowActive(&ref));

    // With the reference window in front, F1 keeps it there.
    QTest::keyClick(&ref, Qt::Key_F1);
    // Qt Test delivers the key at once, so there is no wait here. The reference window must not
    // have given up its place.
    QCOMPARE(QApplication::activeWindow(), &ref);

    QStringList visibleTitles;
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible()) {
            visibleTitles << w->windowTitle();
        }
    }
    // topLevelWidgets() promises no order, so the titles are sorted before comparing. A second
    // reference window would show up as a repeated title.
    visibleTitles.sort();
    QCOMPARE(visibleTitles, (QStringList{"Kestrix : CPU", "Machine Code Reference"}));
}

void TestHelpWindows::referenceWindowDoesNotKeepTheApplicationOpen() {
    Program program;
    program.show();
    QVERIFY(QTest::qWaitForWindowExposed(&program.mainWindow()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QVERIFY(QTest::qWaitForWindowExposed(&program.referenceWindow()));

    // Closing the main window from inside the event loop ends the loop, as it ends the
    // application; a loop still running after a while means the reference window kept it open.
    QTimer::singleShot(0, &program.mainWindow(), &QWidget::close); // unchanged: no question
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(1); });
    // 0 comes from the normal end when the last window that counts has closed, 1 from the timer
    // above. The reference window is still visible at that point.
    QCOMPARE(QApplication::exec(), 0);
}

void TestHelpWindows::aboutCommandIsModal() {
    Program program;
    program.show();
    QVERIFY(QTest::qWaitForWindowExposed(&program.mainWindow()));
    auto* about1 = program.mainWindow().findChild<QAction*>(QStringLiteral("About1"));
    QVERIFY(about1 != nullptr);

    QWidget* modalWindow = nullptr;
    ModalScript script;
    script.then([&](QWidget* modal) {
        modalWindow = modal;
        QTest::keyClick(modal->focusWidget(), Qt::Key_Return);
    });
    about1->trigger(); // returns once the window is closed
    // Compares addresses: the window that opened is the one the Program owns, and not a new one
    // made for the command.
    QCOMPARE(modalWindow, &program.aboutWindow());
    QVERIFY(!program.aboutWindow().isVisible());
}

void TestHelpWindows::manualCommandOpensTheManualPage() {
    // Made before the command runs. It takes web and file addresses alike, so the test works
    // whichever of the two this build opens.
    UrlCatcher catcher;
    Program program;
    program.show();
    auto* manual = program.mainWindow().findChild<QAction*>(QStringLiteral("OnlineManual1"));
    QVERIFY(manual != nullptr);
    manual->trigger();
    QCOMPARE(catcher.opened.size(), 1);
    const QUrl opened = catcher.opened.constFirst();
    // The expected address depends on the build's own settings, so one of the two branches runs in
    // a given build.
    if (makerSite().isEmpty()) {
        // This build names no site: the manual opens from a file, here the source's copy.
        QVERIFY(opened.isLocalFile());
        QVERIFY2(isTheManual(opened.toLocalFile()), qPrintable(opened.toString()));
    } else {
        QCOMPARE(opened, QUrl(QString::fromUtf8(KESTRIX_MAKER_URL "/kestrixh.html")));
    }
}

QTEST_MAIN(TestHelpWindows)
#include "test_helpwindows.moc"
