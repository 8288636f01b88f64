#include "engine/decode/audio_decoder.h"
#include "engine/decode/mpeg_stream.h"
#include "engine/decode/ogg_vorbis_decoder.h"
#include "engine/decode/wav_reader.h"

namespace melodeck::decode {

std::unique_ptr<AudioDecoder> OpenDecoder(std::unique_ptr<ByteSource> source, Container container,
                                          const DecodeOptions& options, std::string* error) {
  if (container == Container::kWav) return OpenWavDecoder(std::move(source), options, error);
  if (container == Container::kOggVorbis) return OpenOggVorbisDecoder(std::move(source), options, error);
  return OpenMpegDecoder(std::move(source), options, error);
}

}  // namespace melodeck::decode
