// Filled in by the reliability work under way.
