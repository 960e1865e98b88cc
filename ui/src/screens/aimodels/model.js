// The AI model tools the screen names when it found none of their models.
export const AI_TOOL_NAMES = Object.freeze(['Ollama', 'Hugging Face', 'LM Studio', 'GPT4All', 'PyTorch', 'Whisper']);

export const toolList = `${AI_TOOL_NAMES.slice(0, -1).join(', ')} or ${AI_TOOL_NAMES[AI_TOOL_NAMES.length - 1]}`;
