/*
 * Decodes a Brotli stream by feeding it to the decoder piece by piece and appending each filled
 * part of a fixed buffer to the result. The outer loop supplies input, the inner one drains
 * output, and the decoder's last result decides between returning, failing and reading on.
 */
#include "assets/brotli.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace orbela::assets {

namespace {
struct DecoderDeleter {
  void operator()(BrotliDecoderState* s) const { BrotliDecoderDestroyInstance(s); }
};
constexpr std::size_t kPiece = 4096;
}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> brotli_decompress(std::span<const std::uint8_t> compressed) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> state(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!state) return std::unexpected(std::string("out of memory"));

  std::vector<std::uint8_t> out;
  std::uint8_t buffer[kPiece];
  std::size_t offset = 0;
  for (;;) {
    // A 5000-byte stream is read as 4096 and then 904 bytes; empty input gives a piece of 0.
    const std::size_t piece = std::min(kPiece, compressed.size() - offset);
    std::size_t avail_in = piece;
    const std::uint8_t* next_in = compressed.data() + offset;
    BrotliDecoderResult result;
    // One piece can expand to far more than the buffer holds, so the output is emptied until the
    // decoder stops asking for room.
    do {
      std::size_t avail_out = sizeof buffer;
      std::uint8_t* next_out = buffer;
      result = BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
      out.insert(out.end(), buffer, next_out);
    } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
    // Advances only by the bytes the decoder consumed.
    offset += piece - avail_in;

    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        return out;
      case BROTLI_DECODER_RESULT_ERROR:
        return std::unexpected(std::string(BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state.get()))));
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        // The decoder wants more but nothing is left, so the stream was cut short. Empty input
        // ends here in the first round.
        if (offset >= compressed.size()) return std::unexpected(std::string("Unexpected EOF"));
        break;
      default:
        return std::unexpected(std::string("unexpected decoder state"));
    }
  }
}

}  // namespace orbela::assets
