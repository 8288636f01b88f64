// The contract between the player and its engine library PLAYER.DLL.
// Both sides include this header; the numbers and the record layout are fixed.
#pragma once

#include <cstdint>

namespace melodeck {

// Engine variables: Player_Get(number) returns a pointer valid for the whole run.
// Every variable is 32 bits wide and may be read at any time without locking.
enum PlayerVariable : int {
  pvState = 50,      // int: 0 stopped, 1 playing, 2 paused
  pvLength = 51,     // float seconds, valid right after paOpen
  pvPosition = 52,   // float seconds heard
  pvVolume = 53,     // float percent
  pvPan = 54,        // float -100 (left) ... +100 (right)
  pvSpeed = 55,      // float percent
  pvQuality = 56,    // int, written directly by the player: 0 high, 1 medium
  pvChannel = 57,    // int, written directly by the player: 0 stereo, 1 mono
  pvGap = 58,        // float seconds of silence after a song
  pvLimit = 59,      // float seconds of play per song, 0 = none
  pvEQState = 60,    // int, non-zero = on
  pvTEState = 61,
  pvCRState = 62,
  pvWSState = 63,
  pvVRState = 64,
  pvStreamInfo = 65, // PlayerStreamInfo
  pvProgress = 66,   // float 0 ... 1
};

enum PlayerSetting : int {
  psFileType = 100,       // int FileType of the song about to be opened
  psMusicDataSize = 101,  // text: MusicDataSize of the song about to be opened
  psVolume = 102,         // float percent
  psPan = 103,            // float -100 ... +100
  psSpeed = 104,          // float percent
  psSeek = 105,           // float: jump to this second
  psEqualizer = 106,      // 17 floats: bands 1-16, then the pre-amplifier; 1.0 = flat
  psEQState = 107,        // int
  psTEState = 108,        // int level
  psCRState = 109,
  psWSState = 110,
  psVRState = 111,
  psGap = 112,            // float seconds
  psLimit = 113,          // float seconds
  psNotifyWindow = 116,   // window handle that receives the audio block message
  psPriority = 117,       // int 0, 1, 2 or 15
  psBufferSize = 118,     // int 10 ... 16
  psSongVolume = 119,     // float percent of the song about to be opened
  psSongSpeed = 120,      // float percent of the song about to be opened
  psOutputDevice = 121,   // int: -2 disk, -1 wave mapper, n >= 0 wave-out device n
  psOutputDirectory = 122,// text: folder for disk output
};

enum PlayerAction : int {
  paOpen = 200,   // text: the file to open
  paStop = 201,
  paPlay = 202,
  paPause = 203,
};

enum PlayerState : int32_t { kStateStopped = 0, kStatePlaying = 1, kStatePaused = 2 };

struct PlayerStreamInfo {
  int32_t Kind;         // 1 = MPEG audio, 2 = PCM wave, 3 = FLAC, 4 = Ogg Vorbis
  int32_t MpegVersion;
  int32_t Layer;
  int32_t BitRate;      // bit/s, 0 = variable
  int32_t ChannelMode;  // 1 = mono
  int32_t SampleRate;   // Hz
};
static_assert(sizeof(PlayerStreamInfo) == 24, "six 32-bit ints");

constexpr int kEqualizerValues = 17;  // 16 bands and the pre-amplifier

// The audio block message the engine posts to psNotifyWindow for each played
// buffer (the wave-out "done" message); lParam points to the buffer header.
constexpr unsigned kAudioBlockMessage = 957;

// File kinds of the song information record, also handed to the engine.
enum FileType : int32_t {
  kFileTypeNotSet = -1,
  kFileTypeUnreadable = 0,
  kFileTypeMpeg = 1,
  kFileTypeS6 = 2,
  kFileTypeS7 = 3,
  kFileTypeWav = 4,
  kFileTypeVqf = 5,
  kFileTypeFlac = 6,
  kFileTypeOggVorbis = 7,
};

}  // namespace melodeck

extern "C" {
typedef void* (*PlayerGetFn)(int number);
typedef int (*PlayerSetFn)(int number, void* value);
typedef int (*PlayerActionFn)(int number, char* text);
}
