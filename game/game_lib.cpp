// Keeps the game libraries non-empty while areas are still being added.
