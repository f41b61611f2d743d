#pragma once

class FirstProcessor;

// Creates the process-wide hardware objects; throws std::runtime_error with the message
// when one cannot be created (e.g. "QVR Tools Driver failed to load.").
void InitializeSystem();

// Destroys the process-wide objects in tear-down order and forgets them.
void ReleaseSystem();

// The identification start-up checks ask, created on first request after InitializeSystem
// and destroyed last by ReleaseSystem.
FirstProcessor& firstProcessor();
