// The PCX reader: 8-bit and three-plane pictures, raw or run-length encoded.
#pragma once
