// Placeholder so that the library has a source until the first facility lands.
