#pragma once

// The four lines written on every failure.
void write_usage_text();
