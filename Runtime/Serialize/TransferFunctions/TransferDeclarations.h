// Forward declarations of the four transfer functions, and the declarations an engine class adds
// to its body to route them to its Transfer (defined with QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER
// from SerializeTransfer.h). Light enough for any class header.
#pragma once

// The non-swapping forms are the only ones that exist.
template<bool kSwap> class StreamedBinaryRead;
template<bool kSwap> class StreamedBinaryWrite;
class ProxyTransfer;
class RemapPPtrTransfer;

#define QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER \
    void VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer) override; \
    void VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer) override; \
    void VirtualRedirectTransfer(RemapPPtrTransfer& transfer) override; \
    void VirtualRedirectTransfer(ProxyTransfer& transfer) override;
