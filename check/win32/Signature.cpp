#include "check/win32/Signature.h"

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <vector>

#include "platform/win32/com/Unique.h"

namespace brevon::check {

namespace {

void CloseStore(HCERTSTORE store) noexcept {
    CertCloseStore(store, 0);
}
void CloseMessage(HCRYPTMSG message) noexcept {
    CryptMsgClose(message);
}
void FreeCertificate(PCCERT_CONTEXT certificate) noexcept {
    CertFreeCertificateContext(certificate);
}
void FreeChain(PCCERT_CHAIN_CONTEXT chain) noexcept {
    CertFreeCertificateChain(chain);
}

using UniqueStore = win32::Unique<win32::HandleTraits<HCERTSTORE, CloseStore>>;
using UniqueMessage = win32::Unique<win32::HandleTraits<HCRYPTMSG, CloseMessage>>;
using UniqueCertificate = win32::Unique<win32::HandleTraits<PCCERT_CONTEXT, FreeCertificate>>;
using UniqueChain = win32::Unique<win32::HandleTraits<PCCERT_CHAIN_CONTEXT, FreeChain>>;

HRESULT VerifyTrust(const std::wstring& path) {
    WINTRUST_FILE_INFO file{};
    file.cbStruct = sizeof file;
    file.pcwszFilePath = path.c_str();
    WINTRUST_DATA data{};
    data.cbStruct = sizeof data;
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const auto status = static_cast<HRESULT>(
        WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data));
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return status;
}

SignatureFinding::Verdict VerdictOf(HRESULT status) {
    using Verdict = SignatureFinding::Verdict;
    switch (status) {
        case S_OK:
            return Verdict::Trusted;
        case TRUST_E_NOSIGNATURE:
        case TRUST_E_SUBJECT_FORM_UNKNOWN:
        case TRUST_E_PROVIDER_UNKNOWN:
            return Verdict::Missing;
        case TRUST_E_BAD_DIGEST:
        case CRYPT_E_HASH_VALUE:
        case TRUST_E_SYSTEM_ERROR:
            return Verdict::Tampered;
        case CERT_E_UNTRUSTEDROOT:
        case CERT_E_UNTRUSTEDTESTROOT:
        case CERT_E_CHAINING:
        case TRUST_E_EXPLICIT_DISTRUST:
        case TRUST_E_SUBJECT_NOT_TRUSTED:
            return Verdict::UntrustedSigner;
        case CERT_E_EXPIRED:
            return Verdict::Expired;
        default:
            return Verdict::Other;
    }
}

// Some platforms' trust check accepts a signature whose chain ends at a root nobody trusts;
// the chain itself still says so.
bool EndsAtUntrustedRoot(PCCERT_CONTEXT certificate) {
    if (CertCompareCertificateName(X509_ASN_ENCODING, &certificate->pCertInfo->Subject,
                                   &certificate->pCertInfo->Issuer))
        return true;
    CERT_CHAIN_PARA parameters{};
    parameters.cbSize = sizeof parameters;
    UniqueChain chain;
    if (!CertGetCertificateChain(nullptr, certificate, nullptr, certificate->hCertStore,
                                 &parameters, 0, nullptr, chain.Put()) ||
        !chain)
        return true;
    const DWORD errors = chain.Get()->TrustStatus.dwErrorStatus;
    return (errors & (CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_IS_PARTIAL_CHAIN)) != 0;
}

// The certificate that signed the file, from the signature embedded in it.
void ReadSigner(const std::wstring& path, SignatureFinding& finding) {
    UniqueStore store;
    UniqueMessage message;
    if (!CryptQueryObject(CERT_QUERY_OBJECT_FILE, path.c_str(),
                          CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED_EMBED, CERT_QUERY_FORMAT_FLAG_BINARY,
                          0, nullptr, nullptr, nullptr, store.Put(), message.Put(), nullptr))
        return;
    DWORD size = 0;
    if (CryptMsgGetParam(message.Get(), CMSG_SIGNER_INFO_PARAM, 0, nullptr, &size) && size > 0) {
        std::vector<BYTE> buffer(size);
        if (CryptMsgGetParam(message.Get(), CMSG_SIGNER_INFO_PARAM, 0, buffer.data(), &size)) {
            const auto* signer = reinterpret_cast<const CMSG_SIGNER_INFO*>(buffer.data());
            CERT_INFO wanted{};
            wanted.Issuer = signer->Issuer;
            wanted.SerialNumber = signer->SerialNumber;
            const UniqueCertificate certificate(
                CertFindCertificateInStore(store.Get(), X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0,
                                           CERT_FIND_SUBJECT_CERT, &wanted, nullptr));
            if (certificate) {
                wchar_t name[512] = {};
                CertGetNameStringW(certificate.Get(), CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr,
                                   name, 512);
                finding.signer = name;
                finding.untrustedRoot = EndsAtUntrustedRoot(certificate.Get());
            }
        }
    }
}

}  // namespace

SignatureFinding InspectSignature(const std::wstring& path) {
    SignatureFinding finding;
    finding.status = VerifyTrust(path);
    finding.verdict = VerdictOf(finding.status);
    ReadSigner(path, finding);
    return finding;
}

}  // namespace brevon::check
