/*
 * Chains three steps: the file named by the call is read, its samples are segmented at the file's
 * own rate, and the segments become JSON.
 */
#include "meeting_notes_audio/diarize_commands.h"

#include "meeting_notes_audio/speaker_segmentation.h"

namespace tavorin::meeting_notes_audio {

Result<Json> diarize_audio(CommandCall& call) {
  TAVORIN_TRY(auto path, Args(call).required_string("wavPath"));
  TAVORIN_TRY(auto wav, read_mono_wav_i16(path));
  auto segments = diarize_pcm_energy(wav.samples, wav.sample_rate);
  return transcription::to_json(std::span<const transcription::SpeakerSegment>(segments));
}

}  // namespace tavorin::meeting_notes_audio
