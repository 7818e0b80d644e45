#include "ui/resources.h"

#include <QPixmap>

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

QIcon applicationIcon() {
    QIcon icon;
    for (const char* name : {"icons/icon-16.xpm", "icons/icon-22.xpm", "icons/icon-24.xpm",
                             "icon.xpm", "icons/kestrix-cpu-48.png", "icons/kestrix-cpu-64.png",
                             "icons/kestrix-cpu-128.png", "icons/kestrix-cpu-256.png"}) {
        icon.addPixmap(QPixmap::fromImage(resourceImage(QString::fromLatin1(name))));
    }
    return icon;
}

} // namespace kestrix
