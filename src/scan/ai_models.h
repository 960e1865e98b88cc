#pragma once
// Downloaded AI model weights: Ollama, Hugging Face, LM Studio, GPT4All, PyTorch hub, Whisper.
#include <string_view>

#include "scan/scan.h"

namespace scan::ai_models {

inline constexpr std::string_view NAME = "ai_models";

struct ModelFolder {
    std::string_view folder;  // relative to the home folder
    std::string_view name;
    std::string_view reason;
};

inline constexpr ModelFolder MODEL_FOLDERS[] = {
    {".ollama/models", "Ollama models", "Downloaded model weights. Re-pull anytime with `ollama pull`."},
    {".cache/huggingface", "Hugging Face cache", "Model weights and datasets. They re-download on next use."},
    {".cache/lm-studio/models", "LM Studio models", "Models downloaded in LM Studio. Re-downloadable from the app."},
    // GPT4All keeps its models in its maker's folder of Application Support.
    {"Library/Application Support/nomic.ai/GPT4All", "GPT4All models",
     "Models downloaded in GPT4All. Re-downloadable from the app."},
    {".cache/torch/hub", "PyTorch hub cache", "Pretrained weights PyTorch downloaded. Fetched again when needed."},
    {".cache/whisper", "Whisper models", "Speech-to-text weights. Re-downloaded on the next transcription."},
};

Found scan(const safety::tiers::Tiers& tiers);

}  // namespace scan::ai_models
