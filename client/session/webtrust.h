#pragma once

class QWebEnginePage;

namespace Session {

// The page accepts a certificate that the browser engine refused when it passes with the
// certificate file pinned with --server-cert (servertrust.h); everything else stays refused.
void acceptPinnedServerCertificate(QWebEnginePage *page);

} // namespace Session
