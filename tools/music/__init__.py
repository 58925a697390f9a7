"""The demo's tune, composed and written as an XM module (see make_module.py)."""
