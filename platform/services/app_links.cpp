/*
 * Picks the first command-line argument that is a link of an accepted scheme, starting after the
 * program name.
 */
#include "platform/services/app_links.h"

#include <QStringList>

namespace platform {

std::optional<QUrl> FixedAppLinks::linkInArguments(const QStringList &arguments,
                                                   const QStringList &schemes)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QUrl url(arguments.at(i), QUrl::StrictMode);
        // Plain words can parse as relative URLs; their empty scheme rules them out.
        if (url.isValid() && schemes.contains(url.scheme(), Qt::CaseInsensitive))
            return url;
    }
    return std::nullopt;
}

} // namespace platform
