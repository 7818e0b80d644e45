#include "ui/resources.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

// The images live in the window library, whose resources the linker keeps only when asked to.
// Q_INIT_RESOURCE names a function of the global namespace, so it is called from out here.
static void initKestrixResources() {
    Q_INIT_RESOURCE(kestrix);
}

namespace kestrix {

QImage resourceImage(const QString& name) {
    initKestrixResources();
    return QImage(QStringLiteral(":/kestrix/") + name);
}

namespace {

// An icon drawn for several sizes that reads a size's picture only when it is first asked for:
// Qt's own icon decodes every file as it is added, which cost the start-up more than a tenth
// of its time for pictures that the desktop may never show.
class SizedIconEngine : public QIconEngine {
public:
    using Sizes = std::vector<std::pair<int, QString>>; // ascending sizes, resource names

    explicit SizedIconEngine(Sizes sizes) : sizes_(std::move(sizes)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        const int wanted = std::min(size.width(), size.height());
        auto best = std::find_if(sizes_.begin(), sizes_.end(),
                                 [wanted](const auto& entry) { return entry.first >= wanted; });
        if (best == sizes_.end()) {
            best = std::prev(sizes_.end());
        }
        QPixmap& picture = loaded_[best->first];
        if (picture.isNull()) {
            picture = QPixmap::fromImage(resourceImage(best->second));
        }
        QPixmap shown = picture.size() == size
                            ? picture
                            : picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (mode == QIcon::Disabled) {
            shown = QIcon(shown).pixmap(size, QIcon::Disabled, state);
        }
        return shown;
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }
    QSize actualSize(const QSize& size, QIcon::Mode /*mode*/, QIcon::State /*state*/) override {
        const int side = std::min(size.width(), size.height());
        for (const auto& [drawn, name] : sizes_) {
            if (drawn >= side) {
                return QSize(side, side);
            }
        }
        return QSize(sizes_.back().first, sizes_.back().first).boundedTo(size);
    }
    QList<QSize> availableSizes(QIcon::Mode /*mode*/, QIcon::State /*state*/) override {
        QList<QSize> all;
        for (const auto& [drawn, name] : sizes_) {
            all << QSize(drawn, drawn);
        }
        return all;
    }
    QIconEngine* clone() const override { return new SizedIconEngine(*this); }
    QString key() const override { return QStringLiteral("SizedIconEngine"); }

private:
    Sizes sizes_;
    std::map<int, QPixmap> loaded_;
};

} // namespace

QIcon applicationIcon() {
    // QIcon takes the engine over.
    return QIcon(new SizedIconEngine({
        {16, QStringLiteral("icons/icon-16.xpm")},
        {22, QStringLiteral("icons/icon-22.xpm")},
        {24, QStringLiteral("icons/icon-24.xpm")},
        {32, QStringLiteral("icon.xpm")},
        {48, QStringLiteral("icons/kestrix-cpu-48.png")},
        {64, QStringLiteral("icons/kestrix-cpu-64.png")},
        {128, QStringLiteral("icons/kestrix-cpu-128.png")},
        {256, QStringLiteral("icons/kestrix-cpu-256.png")},
    }));
}

} // namespace kestrix
