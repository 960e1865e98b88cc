# The windowed program: the GTK shell, the embedded front end and the executable.
