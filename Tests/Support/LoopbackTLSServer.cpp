/*
 * Makes a self-signed certificate, then serves connections on a single thread: handshake, request
 * header, fixed reply, close. The constructor stops at the first step that fails and leaves m_Port
 * at 0, which is how IsRunning() knows, and the destructor releases whatever was made by then. A
 * byte in the wake pipe ends the thread's poll at shutdown.
 */
#include "Tests/Support/LoopbackTLSServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace QuarnTest
{
namespace
{
// The certificate is passed as both issuer and subject because it signs itself. X509_add_ext
// stores a copy, so the extension is freed here whether or not it was added.
bool AddExtension(X509* certificate, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension == nullptr)
        return false;
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

// A P-256 key and a certificate for 127.0.0.1 signed by that key, valid from now for a day.
SSL_CTX* MakeContext(const std::string& certificateFile)
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* certificate = X509_new();
    SSL_CTX* context = nullptr;
    if (key != nullptr && certificate != nullptr)
    {
        // The version field counts from zero: 2 means X.509 version 3, the one that allows
        // extensions.
        X509_set_version(certificate, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
        // Starts 60 seconds back, so a client with a slightly slower clock does not find the
        // certificate not yet valid.
        X509_gmtime_adj(X509_getm_notBefore(certificate), -60);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
        X509_set_pubkey(certificate, key);
        // This points into the certificate and must not be freed. Using it as the issuer too is
        // what marks the certificate as self-issued.
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        X509_set_issuer_name(certificate, name);
        FILE* file = nullptr;
        // The extensions must be in place before X509_sign, since the signature covers them. The
        // file is opened last, so an earlier failure leaves an existing one untouched.
        if (AddExtension(certificate, NID_basic_constraints, "critical,CA:TRUE") &&
            AddExtension(certificate, NID_subject_alt_name, "IP:127.0.0.1") &&
            X509_sign(certificate, key, EVP_sha256()) != 0 && (file = fopen(certificateFile.c_str(), "wb")) != nullptr)
        {
            const bool written = PEM_write_X509(file, certificate) == 1;
            fclose(file);
            context = written ? SSL_CTX_new(TLS_server_method()) : nullptr;
            if (context != nullptr &&
                (SSL_CTX_use_certificate(context, certificate) != 1 || SSL_CTX_use_PrivateKey(context, key) != 1))
            {
                SSL_CTX_free(context);
                context = nullptr;
            }
        }
    }
    // The context holds its own references to the certificate and key, so both are released here
    // on success as well. Null is accepted by both calls.
    X509_free(certificate);
    EVP_PKEY_free(key);
    return context;
}
} // namespace

LoopbackTLSServer::LoopbackTLSServer(std::string certificateFile) : m_CertificateFile(std::move(certificateFile))
{
    SSL_CTX* context = MakeContext(m_CertificateFile);
    if (context == nullptr)
        return;
    m_Context = context;
    m_Listen = socket(AF_INET, SOCK_STREAM, 0);
    // Zeroing leaves sin_port at 0, so the system picks the port.
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (m_Listen < 0 || bind(m_Listen, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(m_Listen, 16) != 0 || getsockname(m_Listen, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        pipe(m_Wake) != 0)
        return;
    m_Port = ntohs(address.sin_port);
    // Started last, because Accept reads the context, the listening socket and the pipe without a
    // lock.
    m_Acceptor = std::thread([this] { Accept(); });
}

LoopbackTLSServer::~LoopbackTLSServer()
{
    // After a failed start there is no thread to wake, and perhaps no pipe to write to.
    if (m_Acceptor.joinable())
    {
        const char byte = 0;
        if (write(m_Wake[1], &byte, 1) != 1)
            perror("LoopbackTLSServer wake");
        m_Acceptor.join();
    }
    for (int fd : {m_Listen, m_Wake[0], m_Wake[1]})
        if (fd >= 0)
            close(fd);
    // Freed only after the join, since Serve makes its sessions from it.
    SSL_CTX_free(static_cast<SSL_CTX*>(m_Context));
}

std::string LoopbackTLSServer::URL(const std::string& path) const
{
    return "https://127.0.0.1:" + std::to_string(m_Port) + path;
}

void LoopbackTLSServer::Accept()
{
    for (;;)
    {
        pollfd fds[2] = {{m_Listen, POLLIN, 0}, {m_Wake[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN) != 0)
            return;
        const int socket = accept(m_Listen, nullptr, nullptr);
        if (socket < 0)
            continue;
        // A safety net only: a client that stalls mid-handshake cannot hold the server for ever.
        timeval limit = {10, 0};
        // The ten seconds apply to each receive, not to the connection as a whole.
        setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
        Serve(socket);
        close(socket);
    }
}

void LoopbackTLSServer::Serve(int socket)
{
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(m_Context));
    SSL_set_fd(ssl, socket);
    if (SSL_accept(ssl) == 1)
    {
        std::string request;
        char buffer[1024];
        int n;
        while (request.find("\r\n\r\n") == std::string::npos && (n = SSL_read(ssl, buffer, sizeof(buffer))) > 0)
            request.append(buffer, size_t(n));
        // Content-Length is written by hand: "Hello, world!" is 13 bytes, and the two must change
        // together.
        const std::string response =
            "HTTP/1.1 200 OK\r\nContent-Length: 13\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\nHello, world!";
        // Counted after the write, so a client may hold its reply a moment before ServedRequests()
        // shows it.
        if (SSL_write(ssl, response.data(), int(response.size())) == int(response.size()))
            ++m_Served;
        SSL_shutdown(ssl);
    }
    SSL_free(ssl);
}

} // namespace QuarnTest
