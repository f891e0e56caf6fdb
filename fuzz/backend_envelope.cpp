// The client's reading of the backend's envelope from a reply body.
#include "fuzz_targets.h"
#include "service/envelope.h"

int fuzzBackendEnvelope(const std::uint8_t* data, std::size_t size) {
    (void)Envelope::read(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    return 0;
}
