The command interpreter of the typical run, copied for real.
