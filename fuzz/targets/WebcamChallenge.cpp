// A camera's WWW-Authenticate header as the webcam reads it, and the Digest answer built from it.

#include "fuzz/FuzzTarget.h"
#include "media/WebcamAuth.h"

#include <string>

HMI_FUZZ_TARGET(webcam_challenge)
{
    using namespace KTN::Controls::Webcam;
    const std::string header(reinterpret_cast<const char*>(data), size);
    const auto challenge = ParseChallenge(header);
    if (!challenge) {
        return;
    }
    DigestAuthenticator digest([] { return std::string("00000000"); });
    (void)digest.BuildHeader(*challenge, DigestCredentials{"u", "p", "/x"});
    (void)Base64Encode(header);
}
