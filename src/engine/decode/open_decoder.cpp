/*
 * Chooses the opener for a container type the caller has already settled on and passes the options
 * and error string through unchanged. The source is moved into the chosen opener, so the caller
 * has given it up even if opening fails.
 */
#include "engine/decode/audio_decoder.h"
#include "engine/decode/flac_stream.h"
#include "engine/decode/mpeg_stream.h"
#include "engine/decode/ogg_vorbis_decoder.h"
#include "engine/decode/wav_reader.h"

namespace melodeck::decode {

std::unique_ptr<AudioDecoder> OpenDecoder(std::unique_ptr<ByteSource> source, Container container,
                                          const DecodeOptions& options, std::string* error) {
  switch (container) {
    case Container::kWav: return OpenWavDecoder(std::move(source), options, error);
    case Container::kFlac: return OpenFlacDecoder(std::move(source), options, error);
    case Container::kOggVorbis: return OpenOggVorbisDecoder(std::move(source), options, error);
    case Container::kMpeg: break;
  }
  // MPEG is handled after the switch, so a value outside the listed ones also ends up here.
  return OpenMpegDecoder(std::move(source), options, error);
}

}  // namespace melodeck::decode
