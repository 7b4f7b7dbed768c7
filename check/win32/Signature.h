#pragma once
// What the platform says of a file's Authenticode signature, and who signed it.
#include <windows.h>

#include <string>

namespace brevon::check {

struct SignatureFinding {
    enum class Verdict { Trusted, Missing, Tampered, UntrustedSigner, Expired, Other };
    Verdict verdict = Verdict::Other;
    HRESULT status = S_OK;  // WinVerifyTrust's answer
    std::wstring signer;    // the signing certificate's subject name, when there is one
    // The signing certificate names itself as its issuer: a test certificate, which Windows
    // trusts only where someone has added it to the trusted publishers and roots.
    bool selfIssued = false;
};

SignatureFinding InspectSignature(const std::wstring& path);

}  // namespace brevon::check
