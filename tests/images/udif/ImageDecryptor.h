// An independent reader of encrypted image files, in Python with the
// cryptography package, written from the file format: it derives the
// wrapping key, unwraps the three keys, checks the header's HMAC and
// decrypts the blocks. It shares no code with the program.
#pragma once

inline constexpr const char* kDecryptorScript = R"(
import hashlib, hmac, struct, sys
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
try:
    from cryptography.hazmat.decrepit.ciphers.algorithms import TripleDES
except ImportError:
    TripleDES = algorithms.TripleDES

def cbc(cipher, iv, data):
    d = Cipher(cipher, modes.CBC(iv)).decryptor()
    return d.update(data) + d.finalize()

def unpad(data):
    n = data[-1]
    assert 1 <= n <= 8 and data[-n:] == bytes([n]) * n, 'bad padding'
    return data[:-n]

image, passphrase, target = sys.argv[1], sys.argv[2].encode(), sys.argv[3]
data = open(image, 'rb').read()
h = data[-1276:]
assert h[1268:1276] == b'cdsaencr' and h[1264:1268] == b'\0\0\0\1'
u32 = lambda at: struct.unpack('>I', h[at:at + 4])[0]
kek = hashlib.pbkdf2_hmac('sha1', passphrase, h[56:56 + u32(52)], u32(48), 24)

def unwrap(iv_at, length_at, key_at):
    inner = unpad(cbc(TripleDES(kek), bytes.fromhex('4adda22c79e82105'), h[key_at:key_at + u32(length_at)]))[::-1]
    assert inner[:8] == h[iv_at:iv_at + 8], 'IV'
    plain = unpad(cbc(TripleDES(kek), inner[:8], inner[8:]))
    assert plain[:4] == b'\0\0\0\0'
    return plain[4:]

aes, mac, header_mac = unwrap(104, 136, 140), unwrap(404, 436, 440), unwrap(704, 736, 740)
assert len(aes) == 16 and len(mac) == 20
assert hmac.new(header_mac, h[:1000], 'sha1').digest() == h[1000:1000 + u32(996)], 'header MAC'
length = struct.unpack('>Q', h[1256:1264])[0]
out = bytearray()
for block in range((length + 4095) // 4096):
    iv = hmac.new(mac, struct.pack('>I', block), 'sha1').digest()[:16]
    out += cbc(algorithms.AES(aes), iv, data[block * 4096:(block + 1) * 4096])
open(target, 'wb').write(out[:length])
)";
