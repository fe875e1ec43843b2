#pragma once

// Starting the transport: Content-Length framed JSON-RPC on a pair of byte
// streams, joined to the message loop by channels.
//
// The reader stops at the end of input, right after it has handed on an
// "exit" notification, or when a message cannot be read (then its thread ends
// with that I/O error); the incoming channel closes once what it handed on has
// been taken. The writer ends when writing fails or no sending end of the
// outgoing channel is left.

#include <istream>
#include <ostream>

#include "lsp/transport/connection.h"
#include "lsp/transport/io_threads.h"

namespace trovik::lsp {

struct Transport {
  Connection connection;
  IoThreads threads;
};

// The transport on standard input and output, both switched to binary mode.
Transport start_stdio_transport();

// The transport on the given streams, which must outlive the threads.
Transport start_stream_transport(std::istream& in, std::ostream& out);

}  // namespace trovik::lsp
