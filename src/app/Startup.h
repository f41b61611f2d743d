#pragma once

class SystemInfoProvider;

// Creates the process-wide hardware objects; throws std::runtime_error with the message
// when one cannot be created (e.g. "QVR Tools Driver failed to load.").
void InitializeSystem();

// Destroys the information provider and the process-wide objects, and forgets them.
void ReleaseSystem();

// The information provider over the hub InitializeSystem built, created on first request.
SystemInfoProvider& systemInfoProvider();
