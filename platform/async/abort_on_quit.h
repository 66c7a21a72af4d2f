#pragma once

class QNetworkReply;

namespace platform {

// Aborts the reply when the application quits (before exec returns), so that whoever awaits it
// resumes with a failure then and its network manager can go while Qt is still there. For the
// few downloads that use a network manager of their own rather than the backend client.
void abortOnQuit(QNetworkReply *reply);

} // namespace platform
