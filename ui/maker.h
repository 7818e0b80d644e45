#pragma once

#include <QString>
#include <QUrl>

namespace kestrix {

// The maker's notice and web site are build settings (KESTRIX_MAKER_NOTICE, KESTRIX_MAKER_URL).
QString makerNotice();
QUrl makerUrl();
// The online manual: the maker's address followed by "/kestrixh.html".
QUrl manualUrl();

} // namespace kestrix
