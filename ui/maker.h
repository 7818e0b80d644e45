#pragma once

#include <QString>
#include <QUrl>

namespace kestrix {

// The maker of this build: the build settings KESTRIX_MAKER_NOTICE and KESTRIX_MAKER_URL.
struct Maker {
    QString notice; // the maker's name, as the About window shows it
    QUrl site;      // the maker's web site; empty when the build names none
};
Maker buildMaker();

// The About window's notice: the maker's name, and below it the web address when there is one.
QString makerNoticeText(const Maker& maker);

// The manual that Help, Online Manual opens: kestrixh.html on the maker's web site; without one,
// the copy installed with the program (found from programFolder, the folder holding the program),
// or, in a build tree, the source's docs/kestrixh.html.
QUrl manualUrl(const Maker& maker, const QString& programFolder);

} // namespace kestrix
