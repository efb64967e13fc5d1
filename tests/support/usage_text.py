"""What a failure leaves, for the Python tests: the usage text, a row of the
screen a line (the same lines as usage_text.h)."""

USAGE_LINES = [
    "Syntax Error.",
    "Proper syntax should be:",
    "          QUILDO Source Drive: Drive:\\DestinationPath",
    "      Ex: QUILDO B: D:\\FILES",
]
