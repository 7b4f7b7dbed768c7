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
    // The signing certificate's chain ends at a root this station does not trust (or names
    // itself as its issuer): a test certificate, which Windows reports as an untrusted signer
    // unless someone has added it to the trusted roots and publishers.
    bool untrustedRoot = false;
};

SignatureFinding InspectSignature(const std::wstring& path);

}  // namespace brevon::check
